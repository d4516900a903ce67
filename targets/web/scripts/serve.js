// Serves a directory over HTTP on loopback only, at a free port, to requests
// that name it by a loopback name: the web build's page for a person
// (scripts/run.sh --web) and for the tests.
//
// Usage: node serve.js [--watch] DIRECTORY PAGE   prints the page's address, serves until Ctrl-C
// With --watch (scripts/watch.sh), each line on standard input reloads the
// open pages, and the end of it ends the server.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { pipeline } = require('stream');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  // the page's favicon, the game's icon
  '.png': 'image/png',
  // a game's assets, packed for the page's file system
  '.data': 'application/octet-stream',
};

// The name of the page file a request names directly in root, or nothing.
function requestedName(url) {
  try {
    const name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname).slice(1);
    return types[path.extname(name)] && !/[/\\\0]/.test(name) ? name : null;
  } catch {
    return null;
  }
}

// Opens root/name when it is a regular file whose real path is inside root,
// so that a symlink cannot lead out of it: resolves with its handle and
// size, or with nothing.
async function openServed(root, name) {
  const real = await fs.promises.realpath(path.join(root, name)).catch(() => null);
  if (!real || !real.startsWith(root + path.sep)) {
    return null;
  }
  // Without O_NONBLOCK, opening a FIFO would wait for a writer, and hold one of node's few file threads.
  const { O_RDONLY, O_NOFOLLOW, O_NONBLOCK } = fs.constants;
  const file = await fs.promises.open(real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  const stats = await file.stat();
  if (!stats.isFile()) {
    await file.close();
    return null;
  }
  return { file, size: stats.size };
}

// A file that ended before the length its response promised.
class Shrank extends Error {}

// Passes a file's chunks on, and fails once they end short of SIZE, the
// length the response has promised: its reader would wait for the rest until
// the connection idled out, so failing the pipeline cuts it at once.
function failShort(size) {
  return async function* (chunks) {
    let length = 0;
    for await (const chunk of chunks) {
      length += chunk.length;
      yield chunk;
    }
    if (length < size) {
      throw new Shrank();
    }
  };
}

// In watch mode each page gets a script that reloads it when the server
// says so, over server-sent events; the files themselves never hold it.
const reloadPath = '/.reload';
const reloadScript = Buffer.from(`<script>new EventSource('${reloadPath}').onmessage = () => location.reload();</script>\n`);

// The names of loopback, as a request's Host header gives them with the
// port. A page elsewhere that rebinds its own name to 127.0.0.1 reaches the
// server under that name, so only these are answered.
const loopbackNames = ['127.0.0.1', 'localhost', '[::1]'];

// Whether HOST (a Host header, or nothing) names this server: one of its
// names, in any case as host names go, and its port, exactly.
function isOwnHost(host, port) {
  return loopbackNames.some((name) => `${name}:${port}` === host?.toLowerCase());
}

// Resolves with the listening server. It answers only requests that name it
// by one of its names. Only files directly inside the directory are served,
// and only to GET and HEAD. With watch set, the
// server's reload() reloads the pages open.
function serve(directory, { watch = false } = {}) {
  const root = fs.realpathSync(directory);
  const watchers = new Set();
  const server = http.createServer(async (request, response) => {
    // 421 Misdirected Request: the name is one this server does not serve,
    // where 403 would say that it does and withholds the page.
    if (!isOwnHost(request.headers.host, request.socket.localPort)) {
      response.writeHead(421, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not a name of this server\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (watch && request.url === reloadPath) {
      response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
      response.write(': watching\n\n');
      watchers.add(response);
      response.on('close', () => watchers.delete(response));
      return;
    }
    const name = requestedName(request.url);
    let served;
    try {
      served = name && (await openServed(root, name));
    } catch {
      response.writeHead(500).end();
      return;
    }
    if (!served) {
      response.writeHead(404).end();
      return;
    }
    const type = types[path.extname(name)];
    if (watch && path.extname(name) === '.html') {
      const page = Buffer.concat([await served.file.readFile(), reloadScript]);
      await served.file.close();
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': page.length, 'Cache-Control': 'no-store' });
      response.end(request.method === 'HEAD' ? undefined : page);
      return;
    }
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': served.size, 'Cache-Control': 'no-store' });
    if (request.method === 'HEAD' || served.size === 0) {
      await served.file.close();
      response.end();
      return;
    }
    // Streamed at the reader's pace: a slow reader holds a buffer, not the file.
    pipeline(served.file.createReadStream({ end: served.size - 1 }), failShort(served.size), response, (error) => {
      if (error instanceof Shrank) {
        console.error(`serve: ${path.join(root, name)} shrank while it was sent; its response was cut short`);
      }
    });
  });
  server.reload = () => watchers.forEach((watcher) => watcher.write('data: reload\n\n'));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The address of a page on the server.
function pageAddress(server, page) {
  return `http://127.0.0.1:${server.address().port}/${encodeURIComponent(page)}`;
}

module.exports = { serve, pageAddress, reloadPath, loopbackNames };

if (require.main === module) {
  const watch = process.argv[2] === '--watch';
  const [directory, page, ...rest] = process.argv.slice(watch ? 3 : 2);
  if (!directory || !page || rest.length > 0) {
    console.error('usage: node targets/web/scripts/serve.js [--watch] DIRECTORY PAGE');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(directory, page))) {
    console.error(`serve: no ${page} in ${directory}; build it first`);
    process.exit(2);
  }
  serve(directory, { watch }).then(
    (server) => {
      console.error(`serve: open ${pageAddress(server, page)} (serving ${directory} on loopback; Ctrl-C stops)`);
      if (watch) {
        process.stdin.on('data', server.reload);
        process.stdin.on('end', () => process.exit(0));
      }
    },
    (error) => {
      console.error(`serve: cannot listen on 127.0.0.1: ${error.message}`);
      process.exit(1);
    },
  );
}
