// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the whole page in headless Chromium, for a look at it as a user sees it: the start
// screen, then a paced run with its sound at the intro, the NFO and the greetings.
// usage: node tests/web/page_screenshots.mjs FOLDER   (VORNASK_WEB_OUT names the site's build)
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import * as harness from './harness.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tests/web/page_screenshots.mjs FOLDER');
  process.exit(2);
}
mkdirSync(folder, { recursive: true });
const config = harness.settings();
const moments = [['intro', 8], ['nfo', 20], ['greetings', 44]];

const server = await harness.startServer(config);
const browser = await harness.launchBrowser(harness.loadPuppeteer(config), config);
try {
  const page = await harness.openPage(browser, `${server.url}?keys=10:space,45:space`,
                                      { viewport: { width: 1280, height: 900 } });
  const shoot = async (name) => {
    const file = path.join(folder, `page-${name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
  };
  await page.waitForSelector(harness.START_BUTTON, { visible: true });
  await shoot('start');
  await harness.startRun(page);
  for (const [name, at] of moments) {
    await harness.waitForStop(page, at, (at + 30) * 1000);
    await shoot(name);
  }
  if (page.errors.length) console.error(`page errors: ${page.errors.join(' | ')}`);
} finally {
  await browser.close();
  server.close();
}
