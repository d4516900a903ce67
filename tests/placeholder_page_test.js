// What a browser shows of the placeholder's page, as a table of checks that
// the web target's page tests run as their own: its line once, its window's
// title and size (from placeholder.json, as the native cases read them), and
// the report of a window it could not open.
'use strict';

const assert = require('assert/strict');
const placeholder = require('./placeholder.json');

const expectedFrom = "(the placeholder's line, title and size are those of tests/placeholder.json: change it with "
  + 'the program, or delete tests/placeholder* once the game is no longer the placeholder)';

// The program's own console lines: its line, each with the page's title and canvas size at that moment.
const programLines = (seen) => seen.lines.filter((line) => line.text === placeholder.line);

const checks = {
  'line-once': {
    check: ({ seen }) => assert.deepEqual(programLines(seen).map((line) => line.level), ['log'],
      `the line reaches the console once, as a log line ${expectedFrom}`),
  },
  title: {
    check: ({ seen }) => assert.equal((programLines(seen)[0] || {}).title, placeholder.title,
      `the page title is the window title ${expectedFrom}`),
  },
  'canvas-size': {
    check: ({ seen }) => {
      const atTheLine = programLines(seen)[0] || {};
      assert.deepEqual([atTheLine.width, atTheLine.height], [placeholder.width, placeholder.height],
        `the canvas size while the program runs ${expectedFrom}`);
    },
  },
  // Without WebGL there is no window: the program says so and ends with status 1, as without a display.
  'no-webgl-reported': {
    webgl: false,
    check: ({ seen, page, sentence }) => {
      assert.deepEqual(programLines(seen).map((line) => line.level), ['log'], 'the line is still delivered');
      const reports = seen.lines.filter((line) => line.level === 'warn' && line.text.startsWith('Error: '));
      assert.deepEqual(reports.map((line) => line.text), ['Error: The window could not be opened; is a display available?']);
      assert.deepEqual(seen.pageErrors, [], 'errors the page raised');
      assert.equal(seen.exitStatus, 1, 'the exit status shown on the page');
      assert.equal(seen.text.trim(), sentence(page, 'no-webgl'), 'what the page shows');
    },
  },
};

module.exports = checks;
