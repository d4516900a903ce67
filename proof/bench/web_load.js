// Loads the program's page and the floor page in turns in one headless
// Chromium and prints, as JSON, the milliseconds from navigation start to the
// program's line and to each runtime's exit.
//
// Usage: node web_load.js LOADS APP.html FLOOR.html   (NODE_PATH: the launcher's node modules)
'use strict';

const path = require('path');
const { launchBrowser, runPage } = require('../../targets/web/scripts/browser');
const { serve, pageAddress } = require('../../targets/web/scripts/serve');

const consoleLine = 'Edit source/app to start your project.';

async function main() {
  const [loads, ...pages] = process.argv.slice(2);
  const servers = await Promise.all(pages.map((page) => serve(path.dirname(page))));
  const addresses = pages.map((page, index) => pageAddress(servers[index], path.basename(page)));
  const browser = await launchBrowser();
  const times = { line: [], appExit: [], floorExit: [] };
  try {
    for (let load = 0; load < Number(loads); ++load) {
      // Alternate which page goes first, so that drift falls on both alike.
      const order = load % 2 === 0 ? [0, 1] : [1, 0];
      for (const index of order) {
        const seen = await runPage(browser, addresses[index]);
        if (seen.exitStatus !== 0 || seen.blocked.length > 0 || seen.pageErrors.length > 0) {
          throw new Error(`${pages[index]} did not run cleanly: ${JSON.stringify(seen.pageErrors)}`);
        }
        if (index === 0) {
          times.line.push(seen.lines.find((line) => line.text === consoleLine).time);
          times.appExit.push(seen.exitTime);
        } else {
          times.floorExit.push(seen.exitTime);
        }
      }
    }
  } finally {
    await browser.close();
    servers.forEach((server) => server.close());
  }
  process.stdout.write(`${JSON.stringify(times)}\n`);
}

main().catch((error) => {
  process.stderr.write(`web_load: ${error.message}\n`);
  process.exitCode = 1;
});
