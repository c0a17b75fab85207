// olvanto.js: not written yet
