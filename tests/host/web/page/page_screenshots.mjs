// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the whole page in headless Chromium, for a look at it as visitors see it: on a
// phone upright and on its side, a laptop and a 4K screen, each at the start screen, then in a
// paced run with its sound at the intro, the NFO and the end.
// usage: node tests/host/web/page/page_screenshots.mjs FOLDER   (VORNASK_WEB_OUT names the site's build)
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import * as harness from './harness.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tests/host/web/page/page_screenshots.mjs FOLDER');
  process.exit(2);
}
const config = harness.settings();
try {
  harness.checkPrerequisites(config, { recorder: false });
} catch (error) {
  console.error(error.message.replace(/^web tests: /, 'page_screenshots: '));
  process.exit(1);
}
mkdirSync(folder, { recursive: true });
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const screens = [
  ['phone', { width: 390, height: 844, ...phone }],
  ['phone-landscape', { width: 844, height: 390, ...phone }],
  ['small-phone-landscape', { width: 568, height: 320, ...phone }],
  ['laptop', { width: 1366, height: 768 }],
  ['4k', { width: 3840, height: 2160 }],
];
// The intro until 10 s, the NFO, the greetings until a key at 45 s.
const KEYS = '10:space,45:space';
const moments = [['intro', 8], ['nfo', 20]];

async function shootScreen(browser, url, [name, viewport]) {
  const page = await harness.openPage(browser, `${url}?keys=${KEYS}`, { viewport });
  const shoot = async (moment) => {
    const file = path.join(folder, `page-${name}-${moment}.png`);
    await page.screenshot({ path: file });
    console.log(file);
  };
  await page.waitForSelector(harness.START_BUTTON, { visible: true });
  await shoot('start');
  await harness.startRun(page);
  for (const [moment, at] of moments) {
    await harness.waitForStop(page, at, (at + 30) * 1000);
    await shoot(moment);
  }
  await harness.waitForExit(page, 90000);
  await shoot('end');
  if (page.errors.length) console.error(`${name}: page errors: ${page.errors.join(' | ')}`);
  await page.close();
}

const server = await harness.startServer(config);
const browser = await harness.launchBrowser(harness.loadPuppeteer(config), config);
try {
  await Promise.all(screens.map((screen) => shootScreen(browser, server.url, screen)));
} finally {
  await browser.close();
  server.close();
}
