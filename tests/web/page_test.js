// What a browser shows of the program's page, as a table of checks: each
// runs the page through the web build's launcher and checks one thing seen.
//
// Usage: node page_test.js --list               names the checks, one a line
//        node page_test.js CHECK LAUNCHER... PAGE.html
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const consoleLine = 'Edit source/app to start your project.';

function runPage(command) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
  try {
    const report = path.join(directory, 'report.json');
    const run = spawnSync(command[0], command.slice(1), {
      env: { ...process.env, WEB_REPORT: report },
      encoding: 'utf8',
      timeout: 90000,
    });
    assert.ok(fs.existsSync(report), `the launcher wrote no report (status ${run.status}):\n${run.stderr}`);
    return JSON.parse(fs.readFileSync(report, 'utf8'));
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

const checks = {
  'line-once': (seen, atTheLine, programLines) =>
    assert.deepEqual(programLines.map((line) => line.level), ['log'], 'the line reaches the console once, as a log line'),
  title: (seen, atTheLine) => assert.equal(atTheLine.title, 'He', 'the page title is the window title'),
  'canvas-600x600': (seen, atTheLine) =>
    assert.deepEqual([atTheLine.width, atTheLine.height], [600, 600], 'the canvas size while the program runs'),
  'exit-status-0': (seen) => assert.equal(seen.exitStatus, 0, 'the exit status shown on the page'),
  'no-page-errors': (seen) => assert.deepEqual(seen.pageErrors, [], 'errors the page raised'),
  'no-external-requests': (seen) => assert.deepEqual(seen.blocked, [], 'requests that would have left loopback'),
};

const [name, ...command] = process.argv.slice(2);
if (name === '--list') {
  process.stdout.write(Object.keys(checks).join('\n') + '\n');
} else if (!checks[name] || command.length === 0) {
  process.stderr.write(`page_test: usage: page_test.js --list | CHECK LAUNCHER... PAGE.html (checks: ${Object.keys(checks)})\n`);
  process.exitCode = 2;
} else {
  const seen = runPage(command);
  const programLines = seen.lines.filter((line) => line.text === consoleLine);
  // The moment the program wrote its line, between opening and closing its window.
  const atTheLine = programLines[0] || {};
  checks[name](seen, atTheLine, programLines);
}
