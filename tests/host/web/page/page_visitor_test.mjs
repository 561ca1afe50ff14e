// SPDX-License-Identifier: GPL-2.0-or-later
// The page as a visitor meets it, in headless Chromium: Start's own press never a key (a double
// tap, a double click, Enter held), every control and the message line on screen on phones in
// both orientations, focus after Run again and Restart, the end, keys while paused, bad links,
// odd files as the NFO, and the page's version and source.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const site = siteAndBrowser(config);
const TOUCH = { deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const USAGE = { KeyA: 0x04, Space: 0x2c };
// A short whole run without an NFO: the intro ended at 2 s, the greetings at 5 s.
const SHORT_RUN = 'nfo=none&keys=2:space,5:space';
const START_PRESS_MS = 500;  // the page's time for a press that belongs to Start's

const open = (query, viewport) =>
  harness.openPage(site.browser, `${site.server.url}?${query}`, viewport ? { viewport } : {});
const keysPressed = (page) => page.evaluate(() => window.vornask.keysPressed);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function centre(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe('Start\'s own press is never a key for the PC', () => {
  const presses = {
    // Its second tap lands on the picture once the start screen has gone, as soon as it can.
    'a double tap': async (page) => {
      const start = await centre(page, harness.START_BUTTON);
      await page.evaluate(() => {
        window.testTaps = {};
        document.getElementById('start').addEventListener(
          'click', () => { window.testTaps.start = performance.now(); });
        document.getElementById('picture').addEventListener('pointerdown', () => {
          window.testTaps.second ??= performance.now();
        }, true);
      });
      await page.touchscreen.tap(start.x, start.y);
      await harness.waitUntil(page, () => document.getElementById('start-panel').hidden,
                              { timeout: 5000, what: 'the start screen gone' });
      await page.touchscreen.tap(start.x, start.y);
      const { start: clicked, second } = await page.evaluate(() => window.testTaps);
      assert.ok(second - clicked < START_PRESS_MS,
                `the second tap came ${Math.round(second - clicked)} ms after Start's, too late ` +
                'for a double tap: the machine is too busy for this test');
    },
    'a double click': async (page) => {
      await page.click(harness.START_BUTTON, { clickCount: 2, delay: 30 });
    },
    'Enter held down on Start': async (page) => {
      await page.focus(harness.START_BUTTON);
      await page.keyboard.down('Enter');
      for (let i = 0; i < 5; ++i) {
        await pause(40);
        await page.keyboard.down('Enter');  // the typematic repeats
      }
      await page.keyboard.up('Enter');
    },
  };
  for (const [name, press] of Object.entries(presses)) {
    test(name, async () => {
      const page = await open('', name === 'a double tap' ? { width: 390, height: 844, ...TOUCH } : null);
      await page.waitForSelector(harness.START_BUTTON, { visible: true });
      await press(page);
      await harness.waitForStop(page, 1.5);
      assert.deepEqual(await keysPressed(page), [], 'keys for the PC');
      if (name === 'a double tap') {
        // A tap of its own, after Start's press, is a key again.
        const picture = await centre(page, '#picture');
        await page.touchscreen.tap(picture.x, picture.y);
        assert.deepEqual(await keysPressed(page), [USAGE.Space]);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// Every control that shows, the message line and the end's line, within the window.
async function offScreen(page) {
  return page.evaluate(() => {
    const shown = [...document.querySelectorAll(
      '#panel button, #panel .file-button, #panel input, #message, #ended, #start')]
      .filter((element) => element.offsetParent !== null && element.getClientRects().length);
    const outside = shown.filter((element) => {
      const box = element.getBoundingClientRect();
      return box.top < 0 || box.left < 0 || box.bottom > innerHeight + 0.5 ||
             box.right > innerWidth + 0.5;
    });
    const sideways = document.documentElement.scrollWidth - document.documentElement.clientWidth;
    return outside.map((element) => element.id || element.textContent.trim())
      .concat(sideways > 0 ? [`${sideways} px sideways`] : []);
  });
}

test('on phones upright and on their side, every control and the message stay on screen',
     async () => {
  const screens = [[844, 390], [568, 320], [390, 844], [320, 568]];
  for (const [width, height] of screens) {
    const what = `${width} x ${height}`;
    // A link with a fault, for a message from the start.
    const page = await open(`fast&${SHORT_RUN}&nosuch`, { width, height, ...TOUCH });
    await harness.waitUntil(page, () => window.vornask.state === 'ready', { what: 'ready' });
    assert.notEqual(await page.$eval('#message', (element) => element.textContent), '', what);
    assert.deepEqual(await offScreen(page), [], `${what}, before Start`);
    await page.tap(harness.START_BUTTON);
    await harness.waitForStop(page, 1);
    assert.deepEqual(await offScreen(page), [], `${what}, running`);
    await harness.waitForExit(page);
    assert.deepEqual(await offScreen(page), [], `${what}, at the end`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('Restart and Run again give the picture focus, and the end offers one way to run again',
     async () => {
  let page = await open('');
  await harness.startRun(page);
  await harness.waitForStop(page, 1);
  await page.click('#restart');
  await harness.waitUntil(page, () => window.vornask.machineTime() < 1, { what: 'the new run' });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'picture', 'after Restart');
  await page.close();
  page = await open(`fast&${SHORT_RUN}`);
  await harness.startRun(page);
  await harness.waitForExit(page);
  const end = await page.evaluate(() => ({
    restart: document.getElementById('restart').disabled,
    keys: [...document.querySelectorAll('#keys-row button')].every((button) => button.disabled),
    title: document.title,
  }));
  assert.deepEqual(end, { restart: true, keys: true, title: 'VORNASK – ended' });
  await page.click('#again');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'picture', 'after Run again');
  await page.close();
});

test('the end in words, with the exit code only where it is not 0, on the program\'s last screen',
     async () => {
  const keys = '2:space,3:ctrl-break';  // Ctrl-Break in the greetings' wait for a key
  const expected = harness.recordShots(config, { keys, moments: ['end'], nfo: null, exitCode: 255 })
    .get('end');
  const page = await open(`fast&nfo=none&keys=${keys}`);
  await harness.startRun(page);
  assert.equal(await harness.waitForExit(page), 255);
  assert.match(await page.$eval('#ended', (element) => element.innerText),
               /^The program has ended\.\s*\(it stopped with Ctrl-Break\)\s*Run again$/);
  const difference = harness.frameDifference(await harness.pageFrame(page), expected,
                                             'ctrl-break-end', config);
  assert.equal(difference, null, difference);
  // And the canvas shows that screen: the commonest colour of both is the same.
  assert.ok(await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const frame = window.vornask.frame().rgba;
    return pixels[0] === frame[0] && pixels[1] === frame[1] && pixels[2] === frame[2];
  }), 'the canvas shows the last frame');
  await page.close();
});

test('a key pressed while paused does not reach the PC when the run goes on, and the page says so; the title names the part',
     async () => {
  const page = await open('');
  await harness.startRun(page);
  await harness.waitForStop(page, 1);
  await harness.waitUntil(page, () => document.title === 'VORNASK – credit',
                          { timeout: 5000, what: 'the title naming the part playing' });
  await page.click('#pause');
  assert.equal(await page.title(), 'VORNASK – credit, paused');
  await page.focus('#picture');
  await page.keyboard.press('KeyA');
  assert.match(await page.$eval('#message', (element) => element.textContent), /^Paused: keys/);
  assert.equal(await page.$eval('#keys-row button', (button) => button.disabled), true,
               'the on-screen keys while paused');
  await page.click('#pause');
  const resumedAt = await page.evaluate(() => window.vornask.machineTime());
  await harness.waitForStop(page, resumedAt + 0.5);
  assert.deepEqual(await keysPressed(page), []);
  await page.close();
});

describe('a bad link says what is wrong when the page loads, and Start runs without it', () => {
  const cases = [
    ['keys=garbage', /^keys=garbage: .*Start runs without it/],
    ['keys=10:nosuchkey', /^keys=10:nosuchkey: 'nosuchkey' is not a key/],
    ['stop=-1', /^stop=-1: stop= takes a number of seconds/],
    ['stop=1e400', /^stop=1e400: stop= takes a number of seconds/],
    ['stop=abc', /^stop=abc: stop= takes a number of seconds: 'abc' is not a number of seconds/],
    ['stop=9000001', /^stop=9000001: stop= takes a number of seconds: .*past the longest time/],
    ['nfo=xyz', /^nfo=xyz: only nfo=none is known/],
    ['fast=2', /^fast=2: fast takes no value/],
  ];
  for (const [query, message] of cases) {
    test(query, async () => {
      const page = await open(query);
      await harness.waitUntil(page, () => window.vornask.state === 'ready', { what: 'ready' });
      assert.match(await page.$eval('#message', (element) => element.textContent), message);
      await harness.startRun(page);
      await harness.waitForStop(page, 0.5);
      assert.equal(await page.evaluate(() => window.vornask.state), 'running');
      assert.equal(await page.$eval('#restart', (button) => button.disabled), false);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('an odd file as the NFO is shown as DOS would show it, with a line saying so', () => {
  const at = 12;  // two seconds into the NFO's scroll
  const keys = '10:space';
  // A program's bytes: control characters and NULs among the rest.
  const program = Buffer.alloc(6000, 0).map((_, i) => (i % 7 === 0 ? 0 : (i * 131) & 0xff));
  const files = [['empty.nfo', Buffer.alloc(0), /empty\.nfo as VORNASK\.NFO: it is empty/],
                 ['ls', program, /ls as VORNASK\.NFO: it does not look like text/]];
  for (const [name, bytes, message] of files) {
    test(name, async () => {
      const expected = harness.recordShots(config, { keys, moments: [at], nfo: bytes }).get(String(at));
      const page = await open(`fast&keys=${keys}&stop=${at}`);
      await harness.startRun(page);
      await harness.waitForStop(page, at);
      await page.evaluate((fileName, content) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(content)], fileName));
        document.body.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true,
                                                            dataTransfer: transfer }));
      }, name, [...bytes]);
      await harness.waitForFrame(page, expected, { what: `${name} on the NFO screen` });
      assert.match(await page.$eval('#message', (element) => element.textContent), message);
      await page.close();
    });
  }
});

test('the page shows its version and offers its source', async () => {
  const page = await open('');
  const { text, href } = await page.$eval('#version', (line) => ({
    text: line.textContent, href: line.querySelector('a').href }));
  assert.match(text, /^VORNASK \d+\.\d+\.\d+\. Its source: vornask-[\d.]+-source\.tar\.gz/);
  const response = await fetch(href);
  assert.equal(response.status, 200);
  const bytes = Buffer.from(await response.arrayBuffer());
  assert.deepEqual([...bytes.subarray(0, 2)], [0x1f, 0x8b], 'a gzip file');
  await page.close();
});
