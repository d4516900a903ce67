// What a browser shows of any game's page, as a table of checks: each runs
// the page through the web build's launcher and checks one thing seen.
//
// Usage: node page_test.js [--table FILE] --list     names the checks, one a line
//        node page_test.js [--table FILE] CHECK LAUNCHER... PAGE.html
// FILE, another table of checks (a module that exports it), such as the
// placeholder's.
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const nullSound = path.join(__dirname, '..', '..', '..', 'tests', 'support', 'null-sound.conf');

// The sentence the page shows when it cannot run, as its shell page words it.
function sentence(page, id) {
  const found = fs.readFileSync(page, 'utf8').match(new RegExp(`<p id="${id}" hidden>([^<]+)</p>`));
  return found ? found[1] : `(no sentence "${id}" in ${page})`;
}

// The launcher itself catches a page or a browser start that stops
// progressing, and reports it (targets/web/scripts/browser.js). A run of it, from the
// browser's start to its close, that lasts this long has hung beyond that,
// however crowded the machine; targets/web/tests/CMakeLists.txt gives the test room
// beyond it to say so, with what the launcher wrote.
const runBound = 300000;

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

// Each check sees the page's report and the page's file. A check may run the
// page in a browser without WebGL, or open it from its file instead of a server.
const checks = {
  // The game's name until the program names its window.
  'page-title': {
    check: ({ page }) => {
      const [, title] = fs.readFileSync(page, 'utf8').match(/<title>([^<]*)<\/title>/) || [];
      assert.equal(title, path.basename(page, '.html'), "the page's own title is the game's name");
    },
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
  // A page opened from its file gets no .wasm: browsers fetch files only over http.
  'from-file': {
    fromFile: true,
    check: ({ seen, page }) => assert.equal(seen.text.trim(), sentence(page, 'from-file'), 'what the page shows'),
  },
};

// The command line: --list, or one check run on a page, of this table or of
// the one a --table FILE names.
function runChecks(argv) {
  let table = checks;
  if (argv[0] === '--table') {
    table = require(path.resolve(argv[1]));
    argv = argv.slice(2);
  }
  const [name, ...command] = argv;
  if (name === '--list') {
    process.stdout.write(Object.keys(table).join('\n') + '\n');
  } else if (!table[name] || command.length === 0) {
    process.stderr.write(`usage: --list | CHECK LAUNCHER... PAGE.html (checks: ${Object.keys(table)})\n`);
    process.exitCode = 2;
  } else {
    table[name].check({ seen: runPage(command, table[name]), page: command[command.length - 1], sentence });
  }
}

runChecks(process.argv.slice(2));
