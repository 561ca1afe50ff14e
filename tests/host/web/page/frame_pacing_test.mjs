// SPDX-License-Identifier: GPL-2.0-or-later
// The page shows every frame the display can: paced, over 10 s of the intro (57.3 frames a
// second) and of the NFO's scroll (70.09), the pictures it puts on display are at least 95 % of
// the machine's frames or of the display's refreshes, whichever are fewer.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const MEASURE_SECONDS = 10;

const site = siteAndBrowser(config);

// The intro from 4 s on; the NFO from 12 s on, the intro ended by a key at 10 s.
const SCENES = [
  { name: 'the intro', query: '', from: 4, frameRate: 57.3 },
  { name: 'the NFO\'s scroll', query: '?keys=10:space', from: 12, frameRate: 70.09 },
];

for (const scene of SCENES) {
  test(`paced, ${scene.name} shows every frame the display can`, async () => {
    const page = await site.browser.newPage();
    try {
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(String(error)));
      await page.evaluateOnNewDocument(() => {
        window.testRefreshes = 0;
        const count = () => { ++window.testRefreshes; requestAnimationFrame(count); };
        requestAnimationFrame(count);
      });
      await page.setViewport({ width: 1024, height: 800 });
      await page.goto(site.server.url + scene.query, { waitUntil: 'load' });
      await harness.startRun(page);
      await harness.waitUntil(page, (at) => window.vornask.machineTime() >= at,
                              { what: `machine time ${scene.from} s` }, scene.from);
      const read = () => page.evaluate(() => ({
        at: performance.now(), refreshes: window.testRefreshes,
        shown: window.vornask.picturesShown, made: window.vornask.framesMade }));
      const start = await read();
      await new Promise((resolve) => setTimeout(resolve, MEASURE_SECONDS * 1000));
      const end = await read();
      const seconds = (end.at - start.at) / 1000;
      const rate = (key) => (end[key] - start[key]) / seconds;
      const made = rate('made');
      const wanted = Math.min(made, rate('refreshes'));
      const figures = `${rate('shown').toFixed(1)} pictures a second shown, ${made.toFixed(1)} ` +
                      `frames made, ${rate('refreshes').toFixed(1)} refreshes`;
      assert.ok(Math.abs(made - scene.frameRate) < 0.05 * scene.frameRate,
                `the machine kept to the clock: ${figures}`);
      assert.ok(rate('shown') >= 0.95 * wanted, figures);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
}
