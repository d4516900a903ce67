// Serves a directory over HTTP on loopback only, at a free port: the web
// build's page for a person (scripts/run.sh --web) and for the tests.
//
// Usage: node serve.js DIRECTORY [PAGE]   prints the page's address, serves until Ctrl-C
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { pipeline } = require('stream');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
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
  const file = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW);
  const stats = await file.stat();
  if (!stats.isFile()) {
    await file.close();
    return null;
  }
  return { file, size: stats.size };
}

// Resolves with the listening server. Only files directly inside the
// directory are served, and only to GET and HEAD.
function serve(directory) {
  const root = fs.realpathSync(directory);
  const server = http.createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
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
    response.writeHead(200, {
      'Content-Type': types[path.extname(name)],
      'Content-Length': served.size,
      'Cache-Control': 'no-store',
    });
    if (request.method === 'HEAD' || served.size === 0) {
      await served.file.close();
      response.end();
      return;
    }
    // Streamed at the reader's pace: a slow reader holds a buffer, not the file.
    pipeline(served.file.createReadStream({ end: served.size - 1 }), response, () => {});
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The address of a page on the server.
function pageAddress(server, page) {
  return `http://127.0.0.1:${server.address().port}/${encodeURIComponent(page)}`;
}

module.exports = { serve, pageAddress };

if (require.main === module) {
  const [directory, page] = process.argv.slice(2);
  if (!directory || !page) {
    console.error('usage: node scripts/web/serve.js DIRECTORY PAGE');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(directory, page))) {
    console.error(`serve: no ${page} in ${directory}; build it first`);
    process.exit(2);
  }
  serve(directory).then(
    (server) => console.error(`serve: open ${pageAddress(server, page)} (serving ${directory} on loopback; Ctrl-C stops)`),
    (error) => {
      console.error(`serve: cannot listen on 127.0.0.1: ${error.message}`);
      process.exit(1);
    },
  );
}
