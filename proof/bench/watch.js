// Drives scripts/run.sh --watch in the current clone as its user would, on
// the desktop or, with --web, in a headless Chromium: RUNS saves of
// source/app.cpp, each timed from the save to the new program's line (on the
// web, written by the page once it has reloaded itself); then a broken build,
// whose compiler error must show while nothing is restarted; the fix, which
// must bring the line again; and Ctrl-C, after which run.sh must have ended
// with status 130 and left no process behind. Prints the times in ms as JSON.
//
// Usage: node watch.js desktop|web RUNS   (for web, NODE_PATH: the launcher's node modules)
'use strict';

const { spawn } = require('child_process');
const EventEmitter = require('events');
const fs = require('fs');
const { launchBrowser } = require('../../targets/web/scripts/browser');

const consoleLine = 'Edit source/app to start your project.';
const source = 'source/app.cpp';
const original = fs.readFileSync(source, 'utf8');
const marker = `WATCH_PROOF=${process.pid}.${Date.now()}`;

// Resolves with the first of EVENTS' values that PREDICATE takes, or fails after MS.
function next(events, predicate, ms, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      events.off('line', listener);
      reject(new Error(`no ${what} within ${ms} ms`));
    }, ms);
    const listener = (line) => {
      if (predicate(line)) {
        clearTimeout(timer);
        events.off('line', listener);
        resolve(line);
      }
    };
    events.on('line', listener);
  });
}

// The lines of a stream, as 'line' events on it.
function lines(stream) {
  let rest = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    const parts = (rest + chunk).split('\n');
    rest = parts.pop();
    parts.forEach((line) => stream.emit('line', line));
  });
  return stream;
}

// The processes whose environment holds the marker.
function leftBehind() {
  return fs.readdirSync('/proc').filter((entry) => {
    try {
      return fs.readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').includes(marker);
    } catch {
      return false;
    }
  }).map((pid) => `${pid}: ${fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').replace(/\0/g, ' ')}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const [target, runs] = process.argv.slice(2);
  const web = target === 'web';
  const [name, value] = marker.split('=');
  const watch = spawn('scripts/run.sh', web ? ['--watch', '--web'] : ['--watch'], {
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, [name]: value },
  });
  const errors = [];
  const err = lines(watch.stderr);
  err.on('line', (line) => errors.push(line));
  const ended = new Promise((resolve) => watch.on('exit', (code, signal) => resolve({ code, signal })));
  let browser;
  try {
    // The program's lines: run.sh's standard output, or the page's console.
    let programLines = lines(watch.stdout);
    const ready = next(err, (line) => line.includes('Ctrl-C stops'), 120000, 'watch line');
    let first;
    let page;
    if (!web) {
      first = next(programLines, (line) => line === consoleLine, 120000, 'line of the first program');
    } else {
      const address = (await next(err, (line) => /^serve: open /.test(line), 120000, 'address')).split(' ')[2];
      browser = await launchBrowser();
      ({ page } = await browser.open((url) => new URL(url).hostname === '127.0.0.1', () => {}));
      programLines = new EventEmitter();
      page.on('console', (message) => programLines.emit('line', message.text()));
      first = next(programLines, (line) => line === consoleLine, 30000, 'line of the first page');
      await page.goto(address);
    }
    await Promise.all([first, ready]);
    const times = [];
    for (let run = 0; run < Number(runs); ++run) {
      await sleep(300);
      const seen = next(programLines, (line) => line === consoleLine, 30000, `line after save ${run + 1}`);
      const start = performance.now();
      fs.writeFileSync(source, `${original}// save ${run}\n`);
      await seen;
      times.push(performance.now() - start);
    }

    // A broken build shows the compiler's error and restarts nothing.
    if (web) {
      await page.evaluate(() => {
        window.watchProofKept = true;
      });
    }
    let restarted = false;
    programLines.on('line', (line) => {
      restarted ||= line === consoleLine;
    });
    const failed = next(err, (line) => line.startsWith('watch: the build failed'), 30000, 'failed build');
    fs.writeFileSync(source, `${original}#error watch proof\n`);
    await failed;
    if (!errors.some((line) => /error: (#error )?watch proof/.test(line))) {
      throw new Error("the compiler's error did not show");
    }
    await sleep(1500);
    if (restarted || (web && !(await page.evaluate(() => window.watchProofKept)))) {
      throw new Error('a failed build restarted the program or reloaded the page');
    }
    const fixed = next(programLines, (line) => line === consoleLine, 30000, 'line after the fix');
    fs.writeFileSync(source, original);
    await fixed;

    process.kill(-watch.pid, 'SIGINT');
    const { code, signal } = await Promise.race([ended, sleep(10000).then(() => ({ code: 'still running' }))]);
    if (code !== 130) {
      throw new Error(`run.sh ended with ${code ?? signal} on Ctrl-C, not 130`);
    }
    await sleep(500);
    const left = leftBehind();
    if (left.length > 0) {
      throw new Error(`left running after Ctrl-C:\n${left.join('\n')}`);
    }
    process.stdout.write(`${JSON.stringify(times.map((time) => Math.round(time)))}\n`);
  } catch (error) {
    process.stderr.write(`watch: ${error.message}\nrun.sh said, besides raylib's log:\n${errors.filter((line) => !line.startsWith('INFO: ')).join('\n')}\n`);
    process.exitCode = 1;
    try {
      process.kill(-watch.pid, 'SIGKILL');
    } catch {
      // already ended
    }
  } finally {
    fs.writeFileSync(source, original);
    if (browser) {
      await browser.close();
    }
  }
}

main();
