// What the page server (targets/web/scripts/serve.js) answers, as a table of cases,
// each against a server of its own on a small folder made for it.
//
// Usage: node serve_test.js --list   names the cases, one a line
//        node serve_test.js CASE
'use strict';

const assert = require('assert/strict');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const servePath = path.join(__dirname, '../../../targets/web/scripts/serve.js');
const { serve, reloadPath } = require(servePath);

// A page's folder, with a secret beside it that no request may reach.
function makeFolder() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
  const root = path.join(top, 'srv');
  fs.mkdirSync(root);
  fs.writeFileSync(path.join(top, 'secret.html'), 'secret');
  fs.writeFileSync(path.join(root, 'app.html'), '<p>page</p>');
  fs.writeFileSync(path.join(root, 'app.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.mkdirSync(path.join(root, 'assets'));
  fs.writeFileSync(path.join(root, 'assets', 'level.data'), 'level');
  fs.mkdirSync(path.join(root, 'folder.html'));
  fs.symlinkSync('/etc/passwd', path.join(root, 'passwd.html'));
  fs.symlinkSync('../secret.html', path.join(root, 'beside.html'));
  fs.symlinkSync('assets/level.data', path.join(root, 'inside.data'));
  fs.symlinkSync('folder.html', path.join(root, 'to-folder.html'));
  assert.equal(spawnSync('mkfifo', [path.join(root, 'fifo.data')]).status, 0, 'mkfifo');
  return { top, root };
}

// Sends REQUEST as it is written and resolves with the status and headers of the answer.
function exchange(port, request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [head, ...body] = text.split('\r\n\r\n');
      const [statusLine, ...headerLines] = head.split('\r\n');
      const headers = Object.fromEntries(headerLines.map((line) => {
        const colon = line.indexOf(':');
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(statusLine.split(' ')[1]), headers, body: body.join('\r\n\r\n') });
    });
    socket.write(request);
  });
}

// The server's address as a Host header gives it.
const ownHost = (port) => `127.0.0.1:${port}`;

// Asks for TARGET by the server's address, or by HOST; a HOST of null sends no
// Host header, over HTTP/1.0, as node itself refuses an HTTP/1.1 request without one.
function get(port, target, method = 'GET', extra = '', host = ownHost(port)) {
  const start = host === null ? `${method} ${target} HTTP/1.0` : `${method} ${target} HTTP/1.1\r\nHost: ${host}`;
  return exchange(port, `${start}\r\nConnection: close\r\n${extra}\r\n`);
}

// Each row: the request, the status it gets, and for a 200 its type and body.
const answers = [
  ['/app.html', 200, 'text/html; charset=utf-8', '<p>page</p>'],
  ['/app.wasm', 200, 'application/wasm', '\0asm'],
  ['/inside.data', 200, 'application/octet-stream', 'level'],
  ['/missing.html', 404],
  // only a watching server tells pages to reload
  [reloadPath, 404],
  ['/passwd.html', 404],
  ['/beside.html', 404],
  ['/folder.html', 404],
  ['/to-folder.html', 404],
  ['/fifo.data', 404],
  ['/assets/level.data', 404],
  ['/../secret.html', 404],
  ['/%2e%2e/secret.html', 404],
  ['/%2E%2E%2Fsecret.html', 404],
  ['//etc/passwd.html', 404],
  [`/${encodeURIComponent(path.join(os.tmpdir(), 'x.html'))}`, 404],
  ['/app.html%00.html', 404],
  ['/%E0%A4%A.html', 404],
];

// Host headers of requests meant for another server, as a page elsewhere that
// rebinds its name to 127.0.0.1 sends them: each is refused. PORT stands for
// the server's port; null is no Host header at all.
const foreignHosts = [
  null,
  '',
  'attacker.example',
  'attacker.example:PORT',
  '127.0.0.2:PORT',
  'x127.0.0.1:PORT',
  'attacker.localhost:PORT',
  'localhost.attacker.example:PORT',
  '127.0.0.1:PORT.attacker.example',
  'localhost:PORT@attacker.example',
  'attacker.example/127.0.0.1:PORT',
  '127.0.0.1:PORT, attacker.example',
];

// The server's own names, in any case: each is answered at the server's port, and only there.
const ownNames = ['127.0.0.1', 'localhost', '[::1]', 'LocalHost'];

async function withServer(run, options) {
  const { top, root } = makeFolder();
  const server = await serve(root, options);
  try {
    await run(server.address().port, root, server);
  } finally {
    server.closeAllConnections();
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  }
}

// A server in a process of its own, whose memory can be read: resolves with its process and port.
function startServerProcess(root, page) {
  const child = spawn(process.execPath, [servePath, root, page], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    child.stderr.on('data', (chunk) => {
      said += chunk;
      const port = /127\.0\.0\.1:(\d+)\//.exec(said)?.[1];
      if (port) {
        resolve({ child, port: Number(port) });
      }
    });
    child.on('exit', (status) => reject(new Error(`serve.js ended with status ${status}: ${said}`)));
  });
}

// The files process PID has open.
const openFiles = (pid) => fs.readdirSync(`/proc/${pid}/fd`).length;

// The peak and current resident memory of process PID, in MB.
function memoryOf(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)[1]) / 1024;
  return { peak: field('VmHWM'), now: field('VmRSS') };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs RUN while keeping what this process writes to standard error, which
// still goes there too; resolves with that text.
async function standardErrorOf(run) {
  const write = process.stderr.write;
  let said = '';
  process.stderr.write = (chunk, ...rest) => {
    said += chunk;
    return write.call(process.stderr, chunk, ...rest);
  };
  try {
    await run();
  } finally {
    process.stderr.write = write;
  }
  return said;
}

// Asks for TARGET and, once the answer has begun, shrinks FILE to nothing;
// resolves with the length the answer promised and the length it gave once
// its connection closed, or fails when it is still open after BOUND ms.
function getShrinking(port, target, file, bound) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`the answer for ${target} was still open after ${bound} ms`));
    }, bound);
    socket.on('data', (chunk) => {
      if (chunks.length === 0) {
        fs.truncateSync(file, 0);
      }
      chunks.push(chunk);
    });
    // A cut connection may come as a reset.
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      const text = Buffer.concat(chunks).toString('latin1');
      const headEnd = text.indexOf('\r\n\r\n');
      resolve({
        promised: Number(/\r\ncontent-length: (\d+)\r\n/i.exec(text.slice(0, headEnd))?.[1]),
        given: text.length - headEnd - 4,
      });
    });
    socket.write(`GET ${target} HTTP/1.1\r\nHost: ${ownHost(port)}\r\n\r\n`);
  });
}

const cases = {
  answers: () =>
    withServer(async (port) => {
      for (const [target, status, type, body] of answers) {
        const answer = await get(port, target);
        assert.equal(answer.status, status, `GET ${target}`);
        if (status === 200) {
          assert.equal(answer.headers['content-type'], type, `the type of ${target}`);
          assert.equal(answer.body, body, `the body of ${target}`);
          assert.equal(Number(answer.headers['content-length']), Buffer.byteLength(body, 'latin1'), `the length of ${target}`);
        }
      }
    }),
  methods: () =>
    withServer(async (port) => {
      const head = await get(port, '/app.html', 'HEAD');
      assert.equal(head.status, 200, 'HEAD');
      assert.equal(head.headers['content-length'], '11', "HEAD's length");
      assert.equal(head.body, '', 'HEAD has no body');
      const post = await get(port, '/app.html', 'POST', 'Content-Length: 0\r\n');
      assert.equal(post.status, 405, 'POST');
      assert.equal(post.headers.allow, 'GET, HEAD', 'the methods a 405 allows');
    }),
  // A watching server serves the page with the script that reloads it, and
  // tells each page that listens when to; the files are left as they are.
  reload: () =>
    withServer(async (port, root, server) => {
      const page = await get(port, '/app.html');
      assert.match(page.body, /^<p>page<\/p><script>new EventSource\('\/\.reload'\)[^<]*location\.reload\(\)[^<]*<\/script>\n$/);
      assert.equal(Number(page.headers['content-length']), Buffer.byteLength(page.body), "the page's length");
      assert.equal((await get(port, '/app.html', 'HEAD')).headers['content-length'], page.headers['content-length'],
        "HEAD's length");
      assert.equal((await get(port, '/app.wasm')).body, '\0asm', 'other files as they are');
      assert.equal(fs.readFileSync(path.join(root, 'app.html'), 'utf8'), '<p>page</p>', 'the page file');
      const events = await new Promise((resolve, reject) => {
        const listeners = [0, 1].map(() => net.connect(port, '127.0.0.1'));
        const said = listeners.map(() => '');
        listeners.forEach((socket, index) => {
          socket.on('error', reject);
          socket.on('data', (chunk) => {
            said[index] += chunk;
            if (said.every((text) => text.includes(': watching'))) {
              server.reload();
            }
            if (said.every((text) => text.includes('data: reload\n\n'))) {
              listeners.forEach((listener) => listener.destroy());
              resolve(said);
            }
          });
          socket.write(`GET ${reloadPath} HTTP/1.1\r\nHost: ${ownHost(port)}\r\n\r\n`);
        });
      });
      events.forEach((text) => assert.match(text, /^HTTP\/1\.1 200 .*\r\nContent-Type: text\/event-stream\r\n/s));
    }, { watch: true }),
  'foreign-hosts': () =>
    withServer(async (port) => {
      for (const host of foreignHosts) {
        const answer = await get(port, '/app.html', 'GET', '', host && host.replaceAll('PORT', port));
        assert.equal(answer.status, 421, `GET /app.html with Host ${JSON.stringify(host)}`);
        assert.doesNotMatch(answer.body, /page/, `the body for Host ${JSON.stringify(host)}`);
      }
    }),
  'own-names': () =>
    withServer(async (port) => {
      for (const name of ownNames) {
        const answer = await get(port, '/app.html', 'GET', '', `${name}:${port}`);
        assert.equal(answer.status, 200, `GET /app.html with Host ${name}:${port}`);
        assert.equal(answer.body, '<p>page</p>', `the body for Host ${name}:${port}`);
        for (const elsewhere of [name, `${name}:${port + 1}`]) {
          const refused = await get(port, '/app.html', 'GET', '', elsewhere);
          assert.equal(refused.status, 421, `GET /app.html with Host ${elsewhere}`);
        }
      }
    }),
  // A file that shrinks while it is sent ends its answer at once, short of the
  // length the answer promised, and the server says which file it was. The
  // idle connection's timer is off, so that only that end closes the connection.
  'shrinking-file': () =>
    withServer(async (port, root, server) => {
      server.keepAliveTimeout = 0;
      const data = path.join(root, 'app.data');
      // Far more than the socket's buffers hold, so that most of it is still unread when it shrinks.
      const size = 256 * 1024 * 1024;
      fs.writeFileSync(data, '');
      fs.truncateSync(data, size);
      let answer;
      const said = await standardErrorOf(async () => {
        answer = await getShrinking(port, '/app.data', data, 10000);
      });
      assert.equal(answer.promised, size, 'the length promised');
      assert.ok(answer.given < size, `the answer gave ${answer.given} bytes of ${size}`);
      assert.match(said, /^serve: [^\n]*\/app\.data [^\n]*\n$/, 'what the server said');
      assert.equal((await get(port, '/app.html')).status, 200, 'a page request after it');
    }),
  'huge-headers': () =>
    withServer(async (port) => {
      const answer = await get(port, '/app.html', 'GET', `X-Big: ${'a'.repeat(64 * 1024)}\r\n`);
      assert.equal(answer.status, 431, 'a request with 64 KB of headers');
    }),
  // Many readers of a large file that read nothing: the server holds a
  // little of it for each, and serves the others meanwhile.
  'slow-readers': async () => {
    const readers = 40;
    const megabytes = 50;
    const { top, root } = makeFolder();
    const data = path.join(root, 'app.data');
    fs.writeFileSync(data, '');
    fs.truncateSync(data, megabytes * 1024 * 1024);
    const { child, port } = await startServerProcess(root, 'app.html');
    const sockets = [];
    try {
      const idle = memoryOf(child.pid);
      const idleFiles = openFiles(child.pid);
      for (let index = 0; index < readers; ++index) {
        const socket = net.connect(port, '127.0.0.1');
        socket.on('error', () => {});
        socket.pause();
        socket.write(`GET /app.data HTTP/1.1\r\nHost: ${ownHost(port)}\r\n\r\n`);
        sockets.push(socket);
      }
      await sleep(3000);
      assert.equal((await get(port, '/app.html')).status, 200, 'a page request while the readers wait');
      const loaded = memoryOf(child.pid);
      process.stderr.write(`serve_test: ${readers} readers of ${megabytes} MB that read nothing: the server's memory ` +
        `${idle.now.toFixed(0)} MB idle, ${loaded.peak.toFixed(0)} MB at its peak\n`);
      // Whole files held would take all of what the readers asked for.
      const asked = readers * megabytes;
      assert.ok(loaded.peak - idle.now < asked / 8,
        `the server grew by ${(loaded.peak - idle.now).toFixed(0)} MB, of the ${asked} MB its readers asked for`);
      // Readers that leave take their files with them.
      sockets.forEach((socket) => socket.destroy());
      for (let waited = 0; openFiles(child.pid) > idleFiles && waited < 5000; waited += 100) {
        await sleep(100);
      }
      assert.equal(openFiles(child.pid), idleFiles, 'files the server still has open after its readers left');
    } finally {
      sockets.forEach((socket) => socket.destroy());
      child.kill();
      fs.rmSync(top, { recursive: true, force: true });
    }
  },
};

const [name] = process.argv.slice(2);
if (name === '--list') {
  process.stdout.write(Object.keys(cases).join('\n') + '\n');
} else if (!cases[name]) {
  process.stderr.write(`serve_test: usage: serve_test.js --list | CASE (cases: ${Object.keys(cases)})\n`);
  process.exitCode = 2;
} else {
  cases[name]().catch((error) => {
    process.stderr.write(`serve_test: ${error.stack}\n`);
    process.exitCode = 1;
  });
}
