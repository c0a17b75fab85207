// vorn.js: not written yet
