// SPDX-License-Identifier: GPL-2.0-or-later
// The page as a player in headless Chromium: taps on a phone, where the keys go, the browser's
// own shortcuts, the layout from a narrow phone on, the canvas's pixels, and index.html opened
// from disk.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const USAGE = { Tab: 0x2b, Space: 0x2c };
const site = siteAndBrowser(config);

const machineTime = (page) => page.evaluate(() => window.vornask.machineTime());

async function tapPicture(page) {
  const box = await (await page.$('#picture')).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

test('on a phone, taps alone take the run from the intro through the NFO to the end', async () => {
  const page = await harness.openPage(site.browser, `${site.server.url}?fast`, { viewport: PHONE });
  await page.waitForSelector(harness.START_BUTTON, { visible: true });
  await page.tap(harness.START_BUTTON);
  // The intro waits for a key once it runs; the NFO ends by itself and the greetings wait again.
  await harness.waitForStop(page, 5);
  await new Promise((resolve) => setTimeout(resolve, 600));  // past Start's own press
  await tapPicture(page);
  const tappedAt = await machineTime(page);
  await harness.waitForStop(page, tappedAt + 45, 120000);
  assert.equal(await page.evaluate(() => window.vornask.exitCode), null, 'the greetings wait');
  await tapPicture(page);
  assert.equal(await harness.waitForExit(page), 0);
  assert.match(await page.$eval('#ended', (element) => element.innerText),
               /^The program has ended\.\s*Run again$/);
  assert.equal(await page.$eval('#keys-row', (element) => element.hidden), false,
               'a touch screen shows the on-screen keys');
  assert.deepEqual(page.errors, []);
  await page.close();
});

describe('keys during a run', () => {
  let page;
  before(async () => {
    page = await harness.openPage(site.browser, site.server.url);
    await harness.startRun(page);
    await harness.waitForStop(page, 2);
  });
  after(() => page.close());

  test('the picture has focus; Tab moves it to the controls and never reaches the PC',
       async () => {
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture');
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.closest('#controls, #keys-row, #seek-row') !== null);
    assert.ok(focused, 'a control has focus');
    await page.focus('#picture');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.ok(!(await page.evaluate((tab) => window.vornask.keysPressed.includes(tab), USAGE.Tab)));
  });

  test('Space on a focused Pause pauses and goes to the button, not the PC', async () => {
    await page.focus('#pause');
    await page.keyboard.press('Space');
    await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause' });
    assert.ok(!(await page.evaluate((space) => window.vornask.keysPressed.includes(space), USAGE.Space)));
    await page.keyboard.press('Enter');
    await harness.waitUntil(page, () => window.vornask.state === 'running', { what: 'the run again' });
  });

  test('the browser keeps its shortcuts; other keys on the picture go to the PC', async () => {
    const prevented = await page.evaluate(() => {
      const picture = document.getElementById('picture');
      picture.focus();
      const press = (code, key, modifiers = {}) => !picture.dispatchEvent(new KeyboardEvent(
        'keydown', { code, key, bubbles: true, cancelable: true, ...modifiers }));
      return {
        F5: press('F5', 'F5'), 'Ctrl+R': press('KeyR', 'r', { ctrlKey: true }),
        'Ctrl+Plus': press('Equal', '+', { ctrlKey: true, shiftKey: true }),
        'Ctrl+F': press('KeyF', 'f', { ctrlKey: true }), 'Cmd+R': press('KeyR', 'r', { metaKey: true }),
        'Ctrl+E': press('KeyE', 'e', { ctrlKey: true }), 'Ctrl+K': press('KeyK', 'k', { ctrlKey: true }),
        KeyA: press('KeyA', 'a'),
      };
    });
    assert.deepEqual(prevented, { F5: false, 'Ctrl+R': false, 'Ctrl+Plus': false, 'Ctrl+F': false,
                                  'Cmd+R': false, 'Ctrl+E': false, 'Ctrl+K': false, KeyA: true });
    assert.deepEqual(page.errors, []);
  });
});

test('at 320 px nothing scrolls sideways, and the controls are at least 24 px', async () => {
  const page = await harness.openPage(site.browser, site.server.url, { viewport: { width: 320, height: 568 } });
  const layout = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    smallest: Math.min(...[...document.querySelectorAll('button:not([hidden]), .file-button')]
      .filter((element) => element.offsetParent !== null)
      .map((element) => element.getBoundingClientRect().height)),
  }));
  assert.equal(layout.scroll, 0, 'sideways scroll');
  assert.ok(layout.smallest >= 24, `a control ${layout.smallest} px tall`);
  await page.close();
});

test('after load and the first frame the canvas\'s backing is its device-pixel box, opaque',
     async () => {
  // A pixel ratio and a width whose product is no whole number of device pixels, and a phone,
  // whose canvas is smaller than the frame.
  for (const viewport of [{ width: 1001, height: 777, deviceScaleFactor: 1.75 }, PHONE]) {
    const page = await harness.openPage(site.browser, `${site.server.url}?fast&stop=3`, { viewport });
    await harness.startRun(page);
    await harness.waitForStop(page, 3);
    // The end's line takes its room below the picture: the canvas follows its box there.
    await page.evaluate(() => {
      new ResizeObserver(([entry]) => {
        const size = entry.devicePixelContentBoxSize[0];
        window.testCanvasBox = [size.inlineSize, size.blockSize];
      }).observe(document.getElementById('picture'), { box: 'device-pixel-content-box' });
    });
    await harness.waitUntil(page, () => {
      const canvas = document.getElementById('picture');
      const box = window.testCanvasBox;
      return box && canvas.width === box[0] && canvas.height === box[1];
    }, { timeout: 5000, what: 'the canvas at its box' }).catch(() => {});
    const sizes = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let seeThrough = 0;
      for (let i = 3; i < pixels.length; i += 4) seeThrough += pixels[i] !== 255;
      return { backing: [canvas.width, canvas.height], seeThrough, box: window.testCanvasBox };
    });
    assert.deepEqual(sizes.backing, sizes.box, JSON.stringify(viewport));
    assert.equal(sizes.seeThrough, 0, `pixels not opaque at ${JSON.stringify(viewport)}`);
    await page.close();
  }
});

test('index.html from disk says to open vornask.html and offers no Start', async () => {
  const page = await harness.openPage(site.browser, pathToFileURL(path.join(config.site, 'index.html')).href);
  await harness.waitUntil(page, () => window.vornask.state === 'failed', { what: 'the failed load' });
  assert.match(await page.$eval('#message', (element) => element.textContent), /vornask\.html/);
  assert.equal(await page.$eval(harness.START_BUTTON, (element) => element.offsetParent !== null),
               false, 'a Start button is shown');
  await page.close();
});
