// Runs a web build's page in a browser as if it were a program: the page is
// served on loopback, the console lines its scripts write are relayed (log to
// standard output, errors and warnings to standard error; the browser's own
// reports about the page, such as deprecations, go to the report alone, as
// they are not the program's), and the exit status is the one the
// page's runtime reports. A page that runs a frame loop, which goes on until
// its user leaves it, is left once the loop has run for as long as the tests'
// native runs let a window stay open (tests/support/harness.json), and its status
// is then 0 unless the page raised an error. Every request that would leave
// loopback is blocked, and counted in the report.
//
// Usage: node browser.js PAGE.html|http://127.0.0.1:PORT/PATH [ARGUMENT...]
// A page given by its address is one another server serves on loopback.
// The arguments reach the program through the page's query string.
// Environment:
//   WEB_REPORT      a file to write what was seen to, as JSON: the exit status
//                   and its time, whether the page was left while it ran, each console line with its time and the
//                   page's title and canvas size at that moment, the browser's
//                   own reports, the page errors, the blocked requests
//                   (times in ms from navigation) and the text the page shows at the end
//   WEB_BROWSER_NAME  chromium (the default: headless, driven by playwright-core)
//                   or firefox (driven by puppeteer-core over WebDriver BiDi,
//                   in a window on DISPLAY: headless Firefox has no WebGL here)
//   WEB_BROWSER     the browser to use instead of the first one of that name on PATH
//   WEB_BROWSER_ARGS  more command-line switches for it, separated by spaces
//   WEB_NO_WEBGL    when set, the browser is started with WebGL turned off
//   WEB_FROM_FILE   when set, the page is opened from its file:// address, as a
//                   player who opens it from disk does, instead of served
//   WEB_TIMEOUT_MS  how long the page may show no progress before it is taken to have
//                   hung (default 30000); a page that goes on loading, writing or
//                   starting its loop is never cut off
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { serve, pageAddress, loopbackNames } = require('./serve');

// The web build's tests install the driver modules and put them on NODE_PATH.
function driverModule(name) {
  try {
    return require(name);
  } catch {
    throw new Error(`${name} is not installed: configure the web build with its tests (scripts/test.sh web), `
      + 'which installs it and runs this through its launcher');
  }
}

// How long a page's frame loop runs before the page is left, as the tests' native runs close a window.
const leaveAfter = require('../../../tests/support/harness.json').close_after_ms;

// How long a page may show no progress before it is taken to have hung.
const pageBound = Number(process.env.WEB_TIMEOUT_MS || 30000);

// How long a browser may take to start, which shows no progress until it is
// up: on a machine with 40 busy tasks a core, Firefox took 11 s.
const startBound = 120000;

function allowed(address) {
  const url = new URL(address);
  return url.protocol === 'data:' || url.protocol === 'file:' || loopbackNames.includes(url.hostname);
}

function extraArgs() {
  return (process.env.WEB_BROWSER_ARGS || '').split(' ').filter(Boolean);
}

// The Debian packages of the web target's row.
function webPackages() {
  return fs.readFileSync(path.join(__dirname, '..', 'target.txt'), 'utf8').split('\n')
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields[0] === 'packages')
    .flatMap((fields) => fields.slice(1));
}

function executable(names) {
  if (process.env.WEB_BROWSER) {
    return process.env.WEB_BROWSER;
  }
  for (const name of names) {
    for (const directory of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(directory || '.', name);
      if (fs.existsSync(candidate)) {
        return candidate;
      }
    }
  }
  // The browser's package is named as its first program is.
  const install = webPackages().filter((name) => names.includes(name));
  throw new Error(`no ${names.join(' or ')} found: install it with: apt-get install --no-install-recommends `
    + `${(install.length > 0 ? install : webPackages()).join(' ')} (or run scripts/setup.sh --web)`);
}

// What differs between the browsers: how each is started, and how a page is
// opened in a context of its own with its requests filtered and a script
// run before the page's own.
const browsers = {
  // Debian's headless shell, or its full Chromium.
  chromium: {
    launch: () => driverModule('playwright-core').chromium.launch({
      executablePath: executable(['chromium-headless-shell', 'chromium']),
      timeout: startBound,
      // Chromium's sandbox cannot run as root; everyone else keeps it.
      chromiumSandbox: process.getuid() !== 0,
      // WebGL without a GPU, and no traffic of the browser's own.
      args: [
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        // Sound starts without the click on the page that a player gives.
        '--autoplay-policy=no-user-gesture-required',
        ...(process.env.WEB_NO_WEBGL ? ['--disable-3d-apis'] : []),
        ...extraArgs(),
      ],
    }),
    async open(browser, onRequest, initScript) {
      const context = await browser.newContext();
      await context.route('**/*', (route) =>
        (onRequest(route.request().url()) ? route.continue() : route.abort('blockedbyclient')));
      const page = await context.newPage();
      await page.addInitScript(initScript);
      return { page, close: () => context.close() };
    },
  },
  // Debian's Firefox ESR, with a window: headless, it finds no WebGL driver here.
  firefox: {
    launch: () => driverModule('puppeteer-core').launch({
      browser: 'firefox',
      executablePath: executable(['firefox-esr', 'firefox']),
      headless: false,
      args: extraArgs(),
      timeout: startBound,
      // A command on the page is bounded by the page's progress, in runPage; one
      // that Firefox never answers otherwise fails within a test's time.
      protocolTimeout: startBound,
      // Sound starts without the click on the page that a player gives (0: allowed).
      // A page from a file is held to stock Firefox's rule, which puppeteer's profile turns off.
      extraPrefsFirefox: {
        'media.autoplay.default': 0,
        ...(process.env.WEB_NO_WEBGL ? { 'webgl.disabled': true } : {}),
        ...(process.env.WEB_FROM_FILE ? { 'security.fileuri.strict_origin_policy': true } : {}),
      },
    }),
    async open(browser, onRequest, initScript) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => (onRequest(request.url()) ? request.continue() : request.abort('blockedbyclient')));
      await page.evaluateOnNewDocument(initScript);
      return { page, close: () => context.close() };
    },
  },
};

function browserKind() {
  const name = process.env.WEB_BROWSER_NAME || 'chromium';
  if (!browsers[name]) {
    throw new Error(`WEB_BROWSER_NAME must be one of: ${Object.keys(browsers).join(', ')}`);
  }
  return browsers[name];
}

// The browser named by WEB_BROWSER_NAME, started, with what runPage needs of it.
async function launchBrowser() {
  const kind = browserKind();
  const browser = await kind.launch();
  return { open: (...args) => kind.open(browser, ...args), close: () => browser.close() };
}

// What the page showed each time it wrote a console line, taken at once,
// because the program closes its window as soon as it has written; when its
// runtime exited; and its progress, counted and the last of it named: its
// loading states, each asset it loaded and each part of one that arrived, its
// console lines and its exit.
function observePage() {
  const seen = { lines: [], exitTime: null, progress: 0, lastProgress: null };
  Object.defineProperty(window, '__seen', { value: seen });
  const progressed = (what) => {
    seen.progress += 1;
    seen.lastProgress = `${what}, at ${Math.round(performance.now())} ms`;
  };
  for (const level of ['log', 'error', 'warn']) {
    const original = console[level];
    console[level] = (...values) => {
      const canvas = document.querySelector('canvas');
      seen.lines.push({
        level,
        text: values.join(' '),
        title: document.title,
        width: canvas ? canvas.width : null,
        height: canvas ? canvas.height : null,
        time: performance.now(),
      });
      progressed('a console line');
      original.apply(console, values);
    };
  }
  document.addEventListener('readystatechange', () => progressed(`the document ${document.readyState}`));
  new PerformanceObserver((entries) => entries.getEntries().forEach((entry) => progressed(`${entry.name} loaded`)))
    .observe({ type: 'resource' });
  // The runtime fetches its data package with XMLHttpRequest, whose parts arrive as progress events.
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function sendObserved(...body) {
    this.addEventListener('progress', (event) => progressed(`${event.loaded} bytes of ${this.responseURL}`));
    return send.apply(this, body);
  };
  new MutationObserver(() => {
    seen.exitTime = seen.exitTime ?? performance.now();
    progressed('the runtime exited');
  }).observe(document, { subtree: true, attributeFilter: ['data-exit-status'] });
}

// What the page shows of itself: what observePage saw, its text, the exit
// status on it and whether its program's frame loop runs.
function pageState() {
  const body = document.body || { dataset: {}, innerText: '' };
  // Emscripten's runtime keeps the frame loop the program handed the browser: in
  // its MainLoop object since 3.1.5x (Debian 13), in Browser.mainLoop before.
  const loop = window.MainLoop || (window.Browser && window.Browser.mainLoop) || {};
  return { ...window.__seen, text: body.innerText, exitShown: body.dataset.exitStatus, looping: Boolean(loop.func) };
}

// The bound on a page, which only a hang reaches: it fails once the page has
// shown no progress for the bound, however long its progress goes on.
// progressed(what) notes progress; stalled resolves with the report of a hang.
function progressWatch(bound) {
  const started = Date.now();
  let last = started;
  let lastProgress = 'none';
  let stall;
  const stalled = new Promise((resolve) => {
    stall = resolve;
  });
  const timer = setInterval(() => {
    if (Date.now() - last >= bound) {
      stall(`no progress in its last ${Date.now() - last} ms; its last progress: ${lastProgress}`);
    }
  }, 100);
  return {
    progressed(what) {
      last = Date.now();
      lastProgress = `${what} (${last - started} ms after the launcher opened it)`;
    },
    stalled,
    stop: () => clearInterval(timer),
  };
}

const sleep = (ms) => new Promise((resolve) => {
  setTimeout(resolve, ms);
});

// Loads the page in a new context of the browser and waits for its runtime
// to exit, or its frame loop to run; resolves with what was seen. Console
// lines are passed to onLine. A page that shows no progress for the bound has
// hung: seen.stalled says since when, and what it showed last.
async function runPage(browser, address, { bound = pageBound, onLine = () => {} } = {}) {
  const seen = {
    exitStatus: null, exitTime: null, left: false, stalled: null, lines: [], reports: [], pageErrors: [], blocked: [],
  };
  const watch = progressWatch(bound);
  const hung = watch.stalled.then((report) => {
    seen.stalled = report;
    return 'stalled';
  });
  // Each step of the launcher's own, done, is progress too; one still going at the bound has hung.
  const step = async (what, promise) => {
    const done = await Promise.race([promise.then((value) => ({ value })), hung]);
    if (done === 'stalled') {
      seen.stalled += `, while the launcher waited for ${what}`;
      throw new Error(seen.stalled);
    }
    watch.progressed(what);
    return done.value;
  };
  // What the page showed, read a few times a second in short calls, each
  // answered as soon as the page's scripts can: its progress, its end, and
  // all that is known of a page that hangs, which may answer no more.
  let state = {};
  let polling = true;
  let close = async () => {};
  try {
    const opened = await step('a page of its own', browser.open((url) => {
      watch.progressed(`a request for ${url}`);
      if (allowed(url)) {
        return true;
      }
      seen.blocked.push(url);
      return false;
    }, observePage));
    const { page } = opened;
    close = opened.close;
    // A line the page's scripts wrote comes with the values they passed; the browser's own reports come with none.
    page.on('console', (message) => {
      watch.progressed('a console line');
      if (message.args().length > 0) {
        onLine(message.type(), message.text());
      } else {
        seen.reports.push({ level: message.type(), text: message.text() });
      }
    });
    page.on('response', (response) => watch.progressed(`the answer for ${response.url()}`));
    page.on('requestfinished', (request) => watch.progressed(`${request.url()} arrived`));
    page.on('load', () => watch.progressed("the page's load event"));
    let pageFailed;
    const failure = new Promise((resolve) => {
      pageFailed = resolve;
    });
    page.on('pageerror', (error) => {
      seen.pageErrors.push(String(error));
      pageFailed();
    });
    const ended = new Promise((resolve) => {
      (async () => {
        while (polling) {
          const now = await page.evaluate(pageState).catch(() => null);
          if (now && now.lastProgress && now.progress !== state.progress) {
            watch.progressed(now.lastProgress);
          }
          state = now || state;
          if (state.exitShown !== undefined) {
            resolve('exited');
          } else if (state.looping) {
            watch.progressed('the frame loop runs');
            resolve(sleep(leaveAfter).then(() => 'looping'));
          }
          await sleep(250);
        }
      })();
    });
    // The page's own progress is awaited below, not its load event, which a
    // busy Firefox can hold back while the page goes on.
    await step('the document', page.goto(address, { waitUntil: 'domcontentloaded', timeout: 0 }));
    const end = await Promise.race([ended, failure.then(() => 'failed'), hung]);
    polling = false;
    if (end === 'stalled') {
      return Object.assign(seen, shown(state));
    }
    state = await step("the page's state", page.evaluate(pageState));
    Object.assign(seen, shown(state));
    if (end === 'looping') {
      await step('the page to be left', page.goto('about:blank', { waitUntil: 'domcontentloaded', timeout: 0 }));
      seen.left = true;
    }
    if (end === 'exited') {
      seen.exitStatus = Number(state.exitShown);
    }
    return seen;
  } catch (error) {
    if (!seen.stalled) {
      throw error;
    }
    return Object.assign(seen, shown(state));
  } finally {
    polling = false;
    watch.stop();
    await close();
  }
}

// The part of the page's state that its report keeps.
function shown(state) {
  return { lines: state.lines || [], exitTime: state.exitTime ?? null, text: state.text ?? '' };
}

async function main() {
  const [page, ...programArguments] = process.argv.slice(2);
  // A page another server serves on loopback is opened at its address.
  const served = /^http:\/\//.test(page || '');
  if (!page || !(served || page.endsWith('.html'))) {
    throw new Error('usage: browser.js PAGE.html|http://127.0.0.1:PORT/PATH [ARGUMENT...]');
  }
  if (served ? !allowed(page) : !fs.existsSync(page)) {
    throw new Error(served ? `${page} is not on loopback` : `no page at ${page}`);
  }
  const fromFile = Boolean(process.env.WEB_FROM_FILE);
  const browser = await launchBrowser();
  const server = served || fromFile ? null : await serve(path.dirname(page)).catch(async (error) => {
    await browser.close();
    throw error;
  });
  try {
    const query = new URLSearchParams(programArguments.map((value) => ['arg', value])).toString();
    let opened = served ? page : pathToFileURL(path.resolve(page)).href;
    if (server) {
      opened = pageAddress(server, path.basename(page));
    }
    const address = opened + (query ? `?${query}` : '');
    const seen = await runPage(browser, address, {
      onLine: (level, text) => (level === 'log' || level === 'info' ? process.stdout : process.stderr).write(`${text}\n`),
    });
    for (const url of seen.blocked) {
      process.stderr.write(`browser: blocked a request that would leave loopback: ${url}\n`);
    }
    for (const error of seen.pageErrors) {
      process.stderr.write(`browser: page error: ${error}\n`);
    }
    if (process.env.WEB_REPORT) {
      fs.writeFileSync(process.env.WEB_REPORT, JSON.stringify(seen, null, 2));
    }
    if (seen.stalled) {
      process.stderr.write(`browser: the page hung: ${seen.stalled}\n`);
      return 1;
    }
    if (seen.left) {
      return seen.pageErrors.length === 0 ? 0 : 1;
    }
    if (seen.exitStatus === null) {
      process.stderr.write('browser: the page failed before its runtime exited\n');
      return 1;
    }
    return seen.exitStatus;
  } finally {
    await browser.close();
    server?.close();
  }
}

module.exports = { launchBrowser, runPage };

if (require.main === module) {
  main().then(
    (status) => {
      process.exitCode = status;
    },
    (error) => {
      process.stderr.write(`browser: ${error.message}\n`);
      process.exitCode = 1;
    },
  );
}
