// Serves a directory over HTTP on loopback only, at a free port: the web
// build's page for a person (scripts/run.sh --web) and for the tests.
//
// Usage: node serve.js DIRECTORY [PAGE]   prints the page's address, serves until Ctrl-C
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  // a game's assets, packed for the page's file system
  '.data': 'application/octet-stream',
};

// The file a request names, or nothing when it names no page file directly in root.
function servedFile(root, url) {
  try {
    const name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname).slice(1);
    if (!types[path.extname(name)] || /[/\\\0]/.test(name)) {
      return null;
    }
    const file = path.join(root, name);
    return fs.statSync(file, { throwIfNoEntry: false })?.isFile() ? file : null;
  } catch {
    return null;
  }
}

// Resolves with the listening server. Only files directly inside the
// directory are served, and only to GET and HEAD.
function serve(directory) {
  const root = fs.realpathSync(directory);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = servedFile(root, request.url);
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = fs.readFileSync(file);
    } catch {
      response.writeHead(500).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)],
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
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
