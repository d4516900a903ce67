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

// What the placeholder shows, from the one file the native cases read too.
const placeholder = require('../placeholder.json');

const consoleLine = placeholder.line;
const nullSound = path.join(__dirname, '..', 'support', 'null-sound.conf');

// The sentence the page shows when it cannot run, as its shell page words it.
function sentence(page, id) {
  const found = fs.readFileSync(page, 'utf8').match(new RegExp(`<p id="${id}" hidden>([^<]+)</p>`));
  return found ? found[1] : `(no sentence "${id}" in ${page})`;
}

// A run of the launcher, from the browser's start to its close, that lasts
// longer has hung; tests/web/CMakeLists.txt gives the test room beyond it to
// say so, with what the launcher wrote.
const runBound = 90000;

function runPage(command, { webgl = true, fromFile = false }) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
  try {
    const report = path.join(directory, 'report.json');
    // ALSA splits its configuration path at spaces, which a clone's path may have: it reads a copy.
    const sound = path.join(directory, 'null-sound.conf');
    fs.copyFileSync(nullSound, sound);
    const run = spawnSync(command[0], command.slice(1), {
      // The sound device the native cases give the program too: one that plays nowhere.
      env: {
        ...process.env,
        WEB_REPORT: report,
        ALSA_CONFIG_PATH: sound,
        ...(webgl ? {} : { WEB_NO_WEBGL: '1' }),
        ...(fromFile ? { WEB_FROM_FILE: '1' } : {}),
      },
      encoding: 'utf8',
      timeout: runBound,
    });
    const ended = run.error?.code === 'ETIMEDOUT' ? `still running after ${runBound / 1000} s` : `status ${run.status}`;
    assert.ok(fs.existsSync(report), `the launcher wrote no report (${ended}):\n${run.stderr}`);
    return { ...JSON.parse(fs.readFileSync(report, 'utf8')), status: run.status };
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

// Each check sees the page's report, the program's own console lines, the
// page's file and, as atTheLine, the moment it wrote its line, between
// opening and closing its window. A check may run the page in a browser
// without WebGL, or open it from its file instead of a server.
const checks = {
  'line-once': {
    check: ({ programLines }) =>
      assert.deepEqual(programLines.map((line) => line.level), ['log'], 'the line reaches the console once, as a log line'),
  },
  // The game's name until the program names its window.
  title: {
    check: ({ atTheLine, page }) => {
      const [, before] = fs.readFileSync(page, 'utf8').match(/<title>([^<]*)<\/title>/) || [];
      assert.equal(before, path.basename(page, '.html'), "the page's own title is the game's name");
      assert.equal(atTheLine.title, placeholder.title, 'the page title is the window title');
    },
  },
  'canvas-size': {
    check: ({ atTheLine }) =>
      assert.deepEqual([atTheLine.width, atTheLine.height], [placeholder.width, placeholder.height],
        'the canvas size while the program runs'),
  },
  // A page that exits shows its status; one that runs a frame loop ends when it is left.
  'exit-status-0': {
    check: ({ seen }) => {
      assert.equal(seen.status, 0, "the launcher's exit status");
      assert.ok(seen.left || seen.exitStatus === 0, `the exit status shown on the page: ${seen.exitStatus}`);
    },
  },
  'no-page-errors': { check: ({ seen }) => assert.deepEqual(seen.pageErrors, [], 'errors the page raised') },
  'no-external-requests': {
    check: ({ seen }) => assert.deepEqual(seen.blocked, [], 'requests that would have left loopback'),
  },
  // Without WebGL there is no window: the program says so and ends with status 1, as without a display.
  'no-webgl-reported': {
    webgl: false,
    check: ({ seen, programLines, page }) => {
      assert.deepEqual(programLines.map((line) => line.level), ['log'], 'the line is still delivered');
      const reports = seen.lines.filter((line) => line.level === 'warn' && line.text.startsWith('Error: '));
      assert.deepEqual(reports.map((line) => line.text), ['Error: The window could not be opened; is a display available?']);
      assert.deepEqual(seen.pageErrors, [], 'errors the page raised');
      assert.equal(seen.exitStatus, 1, 'the exit status shown on the page');
      assert.equal(seen.text.trim(), sentence(page, 'no-webgl'), 'what the page shows');
    },
  },
  // A page opened from its file gets no .wasm: browsers fetch files only over http.
  'from-file': {
    fromFile: true,
    check: ({ seen, page }) => assert.equal(seen.text.trim(), sentence(page, 'from-file'), 'what the page shows'),
  },
};

const [name, ...command] = process.argv.slice(2);
if (name === '--list') {
  process.stdout.write(Object.keys(checks).join('\n') + '\n');
} else if (!checks[name] || command.length === 0) {
  process.stderr.write(`page_test: usage: page_test.js --list | CHECK LAUNCHER... PAGE.html (checks: ${Object.keys(checks)})\n`);
  process.exitCode = 2;
} else {
  const seen = runPage(command, checks[name]);
  const programLines = seen.lines.filter((line) => line.text === consoleLine);
  checks[name].check({ seen, programLines, page: command[command.length - 1], atTheLine: programLines[0] || {} });
}
