// Drives scripts/run.sh --watch in the current clone, whose game is
// proof/tests/reloading_game.cpp as source/game.cpp, in the shape of
// source/reloadable.hpp, made to say each frame it draws ("frame N: drew a
// circle"): RUNS saves, each of which swaps the
// drawing between a circle and a square of a new size, timed from the save to the first
// frame that says the new drawing. Each such frame must go on from the count
// before the save, as the state is kept; then Ctrl-C must end run.sh with
// status 130. Prints the times in ms as JSON. A TARGET named is run.sh's
// target, as in run.sh --watch TARGET.
//
// Usage: node reload.js RUNS [TARGET]
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');

const source = 'source/game.cpp';
const original = fs.readFileSync(source, 'utf8');
// Said each frame, not each tenth, so that the first frame of new code shows.
const circle = original.replace('frames % 10 == 0', 'frames > 0');
// The drawing of a save, of a size of its own, so that no compiler cache has it.
const sizes = Date.now() % 100000;
const drawing = (run) => (run % 2 === 0
  ? circle.replace('DrawCircle(100, 100, 50, RED)', `DrawRectangle(50, 50, ${sizes + run}, 100, BLUE)`)
    .replace('drew a circle', 'drew a square')
  : circle.replace('DrawCircle(100, 100, 50, RED)', `DrawCircle(100, 100, ${sizes + run}, RED)`));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const runs = Number(process.argv[2]);
  fs.writeFileSync(source, circle);
  const watch = spawn('scripts/run.sh', ['--watch', ...process.argv.slice(3)], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const said = [];
  watch.stderr.setEncoding('utf8');
  watch.stderr.on('data', (chunk) => said.push(chunk));
  const ended = new Promise((resolve) => watch.on('exit', (code) => resolve(code)));
  // The last frame said, and who waits for one that says a drawing.
  let last = { count: 0, drawing: '' };
  let waiting = null;
  let rest = '';
  watch.stdout.setEncoding('utf8');
  watch.stdout.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const frame = /^frame (\d+): drew a (\w+)$/.exec(line);
      if (frame) {
        last = { count: Number(frame[1]), drawing: frame[2] };
        if (waiting && waiting.drawing === last.drawing) {
          waiting.resolve(last);
          waiting = null;
        }
      }
    }
  });
  const drawn = (drawing, ms) => new Promise((resolve, reject) => {
    waiting = { drawing, resolve };
    setTimeout(() => reject(new Error(`no frame drew a ${drawing} within ${ms} ms`)), ms);
  });
  try {
    await drawn('circle', 300000);
    const times = [];
    for (let run = 0; run < runs; ++run) {
      await sleep(500);
      const before = last.count;
      const seen = drawn(run % 2 === 0 ? 'square' : 'circle', 30000);
      const start = performance.now();
      fs.writeFileSync(source, drawing(run));
      const frame = await seen;
      times.push(performance.now() - start);
      if (frame.count <= before) {
        throw new Error(`save ${run + 1}: the count went from ${before} to ${frame.count}; the state was lost`);
      }
    }
    process.kill(-watch.pid, 'SIGINT');
    const code = await Promise.race([ended, sleep(10000).then(() => 'still running')]);
    if (code !== 130) {
      throw new Error(`run.sh ended with ${code} on Ctrl-C, not 130`);
    }
    process.stdout.write(`${JSON.stringify(times.map((time) => Math.round(time)))}\n`);
  } catch (error) {
    process.stderr.write(`reload: ${error.message}\nrun.sh said:\n${said.join('').split('\n')
      .filter((line) => !line.startsWith('INFO: ')).join('\n')}\n`);
    try {
      process.kill(-watch.pid, 'SIGKILL');
    } catch {
      // already ended
    }
    process.exitCode = 1;
  } finally {
    fs.writeFileSync(source, original);
  }
}

// The waits' timers would hold the process until they ran out.
main().then(() => process.exit());
