// The browser launcher's bound on a page (targets/web/scripts/browser.js) catches a
// hang, never a slow page: a page whose every answer comes late, as on a
// crowded machine, runs to its end past the bound, and one left waiting for
// an answer is reported once it has shown no progress for the bound, with
// what it showed last. Each case serves the page from a server of its own,
// which holds back its answers.
//
// Usage: node launcher_test.js --list            names the cases, one a line
//        node launcher_test.js CASE LAUNCHER... PAGE.html
'use strict';

const assert = require('assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

// Short, so that the cases are: each answer comes later than half of it.
const boundMs = 3000;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the page's folder on loopback, each answer delayMs late; a file that
// answered(name) refuses is never answered.
function serveLate(folder, delayMs, answered) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://127.0.0.1').pathname);
    if (!answered(name)) {
      return;
    }
    setTimeout(() => {
      const file = path.join(folder, name);
      if (!fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    }, delayMs);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The launcher's run on the page's address, and its report.
function launch(command, address) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'launcher-test-'));
  const report = path.join(directory, 'report.json');
  const child = spawn(command[0], [...command.slice(1), address], {
    env: { ...process.env, WEB_REPORT: report, WEB_TIMEOUT_MS: String(boundMs) },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let err = '';
  child.stderr.on('data', (chunk) => {
    err += chunk;
  });
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (status) => {
      const seen = fs.existsSync(report) ? JSON.parse(fs.readFileSync(report, 'utf8')) : null;
      fs.rmSync(directory, { recursive: true, force: true });
      resolve({ status, err, seen });
    });
  });
}

const cases = {
  'late-answers': {
    delayMs: 2000,
    answered: () => true,
    check: ({ status, err, seen }) => {
      assert.equal(status, 0, `the launcher's exit status; it said:\n${err}`);
      assert.equal(seen.stalled, null, 'the page was taken to have hung');
      assert.equal(seen.exitStatus, 0, 'the exit status shown on the page');
    },
  },
  'unanswered-wasm': {
    delayMs: 0,
    answered: (name) => !name.endsWith('.wasm'),
    check: ({ status, err, seen }) => {
      assert.equal(status, 1, "the launcher's exit status");
      assert.ok(seen, `the launcher wrote no report; it said:\n${err}`);
      assert.match(seen.stalled || '', /^no progress in its last \d+ ms; its last progress: \S/, 'the report of a hang');
      assert.ok(err.includes(`browser: the page hung: ${seen.stalled}\n`), `what the launcher said:\n${err}`);
      assert.equal(seen.exitStatus, null, 'the exit status shown on the page');
    },
  },
};

async function main() {
  const [name, ...command] = process.argv.slice(2);
  if (name === '--list') {
    process.stdout.write(Object.keys(cases).join('\n') + '\n');
    return;
  }
  if (!cases[name] || command.length < 2) {
    process.stderr.write(`usage: --list | CASE LAUNCHER... PAGE.html (cases: ${Object.keys(cases)})\n`);
    process.exitCode = 2;
    return;
  }
  const page = command.pop();
  const server = await serveLate(path.dirname(page), cases[name].delayMs, cases[name].answered);
  try {
    const address = `http://127.0.0.1:${server.address().port}/${path.basename(page)}`;
    cases[name].check(await launch(command, address));
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

main().catch((error) => {
  process.stderr.write(`launcher_test: ${error.stack}\n`);
  process.exitCode = 1;
});
