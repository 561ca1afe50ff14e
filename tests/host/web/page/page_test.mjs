// SPDX-License-Identifier: GPL-2.0-or-later
// The web page end to end in headless Chromium, served on 127.0.0.1: its frames against the
// native recorder's, the user's own NFO picked and dropped, exit codes, the self-contained file
// from disk, and the sound's pace against the wall clock.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const KEYS = '10:space,45:space';  // the intro to 10 s, the built-in NFO, the greetings to 45 s
// The start-up fade, the intro, the NFO scrolling, the greetings, their slide off the screen.
const MOMENTS = [1.5, 8, 20, 44, 45.3];

// A user's own NFO in the DOS form the program reads: CP437 bytes, CR LF line ends; tall enough
// that its text fills the screen while the viewer scrolls.
function userNfo(title) {
  const lines = [];
  for (let line = 1; line <= 60; ++line)
    lines.push(`  \xb0\xb1\xb2\xdb ${title}, line ${line}: my own file`);
  return Buffer.from(lines.join('\r\n') + '\r\n', 'latin1');
}

let native;  // the recorder's frames by moment, for the key script above

const site = siteAndBrowser(config, () => {
  const releaseNfo = readFileSync(path.join(harness.ROOT, 'VORNASK.NFO'));
  native = harness.recordShots(config, { keys: KEYS, moments: [...MOMENTS, 'end'],
                                         nfo: releaseNfo });
});

async function run(query) {
  const page = await harness.openPage(site.browser, `${site.server.url}?${query}`);
  await harness.startRun(page);
  return page;
}

function assertSameFrame(actual, expected, name) {
  const difference = harness.frameDifference(actual, expected, name, config);
  assert.equal(difference, null, `${name}: ${difference}`);
}

test('the server listens on 127.0.0.1 and names the types a browser needs', async () => {
  assert.match(site.server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  for (const [file, type] of [['', 'text/html'], ['vornask.js', 'text/javascript'],
                              ['vornask-machine.js', 'text/javascript'],
                              ['vornask-machine.wasm', 'application/wasm']]) {
    const response = await fetch(site.server.url + file, { method: 'HEAD' });
    assert.equal(response.status, 200, file);
    assert.equal(response.headers.get('content-type').split(';')[0], type, file);
  }
});

describe('the page against the recorder', () => {
  for (const at of MOMENTS) {
    test(`frame at ${at} s of ?fast&keys=${KEYS}`, async () => {
      const page = await run(`fast&keys=${KEYS}&stop=${at}`);
      await harness.waitForStop(page, at);
      assertSameFrame(await harness.pageFrame(page), native.get(String(at)), `moment-${at}`);
      assert.equal(await page.evaluate(() => window.vornask.exitCode), null);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the whole key script ends with exit code 0 on the last frame', async () => {
    const page = await run(`fast&keys=${KEYS}`);
    assert.equal(await harness.waitForExit(page), 0);
    assertSameFrame(await harness.pageFrame(page), native.get('end'), 'end');
    assert.equal(await page.evaluate(() => window.vornask.samplesPlayed), 0, 'fast mode is silent');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('without an NFO the greetings follow the intro, and the run ends with 0', async () => {
    const keys = '9:space,14:space';
    const expected = harness.recordShots(config, { keys, moments: ['end'], nfo: null });
    const page = await run(`fast&nfo=none&keys=${keys}`);
    assert.equal(await harness.waitForExit(page), 0);
    assertSameFrame(await harness.pageFrame(page), expected.get('end'), 'no-nfo-end');
    await page.close();
  });
});

describe('the user\'s own NFO', () => {
  const at = 12;  // two seconds into the NFO, while its text moves up the screen
  const keys = '10:space';

  function expectedFrame(nfo) {
    return harness.recordShots(config, { keys, moments: [at], nfo }).get(String(at));
  }

  test('picked with the file picker, it replaces the built-in one and the run restarts',
       async () => {
    const nfo = userNfo('PICKED WITH THE FILE PICKER');
    // The browser reads a picked file from disk when the page asks for it: it stays till then.
    const folder = mkdtempSync(path.join(tmpdir(), 'vornask-web-pick-'));
    try {
      const file = path.join(folder, 'mine.nfo');
      writeFileSync(file, nfo);
      const page = await run(`fast&keys=${keys}&stop=${at}`);
      await harness.waitForStop(page, at);
      const input = await page.$('input[type=file]');
      assert.ok(input, 'the page has a file picker');
      await input.uploadFile(file);
      await harness.waitForFrame(page, expectedFrame(nfo), { what: 'the picked NFO on screen' });
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      rmSync(folder, { recursive: true });
    }
  });

  test('dropped onto the page, it replaces the built-in one and the run restarts', async () => {
    const nfo = userNfo('DROPPED ONTO THE PAGE');
    const page = await run(`fast&keys=${keys}&stop=${at}`);
    await harness.waitForStop(page, at);
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.txt'));
      const target = document.elementFromPoint(innerWidth / 2, innerHeight / 2) || document.body;
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true,
                                                   dataTransfer: transfer }));
      }
    }, [...nfo]);
    await harness.waitForFrame(page, expectedFrame(nfo), { what: 'the dropped NFO on screen' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a file too large for an NFO gets a message with its size, and the run stays', async () => {
    const page = await run(`fast&keys=${keys}&stop=${at}`);
    await harness.waitForStop(page, at);
    const before = harness.frameDigest(await harness.pageFrame(page));
    const message = await page.evaluate(async () => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(17 * 1024 * 1024)], 'huge.nfo'));
      document.body.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true,
                                                          dataTransfer: transfer }));
      await new Promise((resolve) => setTimeout(resolve, 500));
      return document.getElementById('message').textContent;
    });
    assert.equal(message, 'huge.nfo is 17 MB, more than an NFO can be (16 MB at most).');
    assert.equal(harness.frameDigest(await harness.pageFrame(page)), before);
    assert.equal(await page.evaluate(() => window.vornask.machineTime()), at);
    await page.close();
  });
});

test('vornask.html opened from disk shows the intro', async () => {
  const at = 8;
  const url = pathToFileURL(path.join(config.site, 'vornask.html'));
  url.search = `?fast&stop=${at}`;
  const page = await harness.openPage(site.browser, url.href);
  await harness.startRun(page);
  await harness.waitForStop(page, at);
  assertSameFrame(await harness.pageFrame(page), native.get(String(at)), 'file-intro');
  // And the canvas shows it: scaled, its commonest colour is the frame's.
  const [canvasColour, frameColour] = await page.evaluate(() => {
    const commonest = (bytes) => {
      const counts = new Map();
      const words = new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
      for (const word of words) counts.set(word, (counts.get(word) || 0) + 1);
      return [...counts].sort((a, b) => b[1] - a[1])[0][0];
    };
    const canvas = document.querySelector('canvas');
    const context = canvas.getContext('2d');
    return [commonest(context.getImageData(0, 0, canvas.width, canvas.height).data),
            commonest(window.vornask.frame().rgba)];
  });
  assert.equal(canvasColour, frameColour, 'the canvas shows the frame');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('paced with sound, the samples handed to the output keep to the wall clock', async (t) => {
  const seconds = 20;
  const page = await run('');
  await harness.waitUntil(page, () => window.vornask && window.vornask.samplesPlayed > 0,
                          { timeout: 10000, what: 'sound' });
  const { samples, wall } = await page.evaluate(async (duration) => {
    const first = { samples: window.vornask.samplesPlayed, at: performance.now() };
    await new Promise((resolve) => setTimeout(resolve, duration * 1000));
    return { samples: window.vornask.samplesPlayed - first.samples,
             wall: (performance.now() - first.at) / 1000 };
  }, seconds);
  const expected = wall * harness.CARD_RATE_HZ;
  const off = Math.abs(samples - expected) / expected;
  t.diagnostic(`${samples} samples in ${wall.toFixed(3)} s: ${(off * 100).toFixed(3)} % off`);
  assert.ok(off <= 0.02, `${samples} samples in ${wall.toFixed(3)} s of wall time, ` +
                         `${(off * 100).toFixed(2)} % off ${Math.round(expected)}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
