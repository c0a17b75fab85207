// themes.js: not written yet
