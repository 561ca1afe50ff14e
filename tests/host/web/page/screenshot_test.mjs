// SPDX-License-Identifier: GPL-2.0-or-later
// The page's screenshots in headless Chromium against the native recorder's shots of the same
// frame: by default the picture as shown, at 4:3 (the recorder's --shot-size 960x720), named
// with the moment; at the PC's own dots, the indexed shot: the same picture, palette, indexes and
// pixel shape (pHYs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { inflateSync } from 'node:zlib';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const KEYS = '10:space,45:space';
// In the start-up fade, where the palette changes between frames, and in the greetings.
const MOMENTS = [1.5, 44];

// A PNG's chunks by type, the image data inflated: what two writers with their own zlib builds
// must agree on.
function pngChunks(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n', 'a PNG file');
  const chunks = new Map();
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('latin1');
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IDAT') data.push(body);
    else chunks.set(type, Buffer.from(body));
    at += 12 + length;
  }
  chunks.set('IDAT', inflateSync(Buffer.concat(data)));
  return chunks;
}

// The recorder's shots at `moments`: {indexed, shown} file bytes by moment.
function recorderShots(moments) {
  const work = mkdtempSync(path.join(tmpdir(), 'vornask-web-indexed-'));
  try {
    const folder = path.join(work, harness.PROGRAM_FOLDER);
    mkdirSync(folder);
    writeFileSync(path.join(folder, 'VORNASK.NFO'), readFileSync(path.join(harness.ROOT,
                                                                           'VORNASK.NFO')));
    const args = ['--dir', folder, '--out', work, '--keys', KEYS, '--shot', moments.join(','),
                  '--shot-indexed', '--shot-size', '960x720', '--until', String(Math.max(...moments) + 0.5)];
    try {
      execFileSync(config.recorder, args, { stdio: 'ignore' });
    } catch (error) {
      if (error.status !== 124) throw error;  // stopped by --until
    }
    return new Map(moments.map((at) => [at, {
      indexed: readFileSync(path.join(work, `shot-${at}-indexed.png`)),
      shown: harness.decodePng(path.join(work, `shot-${at}-960x720.png`)),
    }]));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Clicks a screenshot button of the page and returns the file it offers for download.
async function pageScreenshot(page, button) {
  const offered = await page.evaluate(async (id) => {
    let link = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { link = this; };
    try {
      document.getElementById(id).click();
    } finally {
      HTMLAnchorElement.prototype.click = click;
    }
    if (!link) return { message: document.getElementById('message').textContent };
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { name: link.download, bytes: [...bytes] };
  }, button);
  assert.ok(offered.bytes, `no screenshot offered: ${offered.message}`);
  return { name: offered.name, bytes: Buffer.from(offered.bytes) };
}

let native;

const site = siteAndBrowser(config, () => {
  native = recorderShots(MOMENTS);
});

for (const at of MOMENTS) {
  test(`the page's screenshots at ${at} s are the recorder's shown and indexed shots`, async () => {
    const page = await harness.openPage(site.browser, `${site.server.url}?fast&keys=${KEYS}&stop=${at}`);
    await harness.startRun(page);
    await harness.waitForStop(page, at);
    // Named with the moment of the frame on display: the last before the stop.
    const named = (name, kind) => {
      const match = name.match(new RegExp(`^vornask-(\\d+(?:\\.\\d{1,3})?)-${kind}\\.png$`));
      assert.ok(match, name);
      const moment = Number(match[1]);
      assert.ok(moment <= at && moment > at - 0.03, `${name} at ${at} s`);
    };

    const shown = await pageScreenshot(page, 'screenshot');
    named(shown.name, '960x720');
    const folder = mkdtempSync(path.join(tmpdir(), 'vornask-web-shown-'));
    try {
      writeFileSync(path.join(folder, 'shown.png'), shown.bytes);
      const difference = harness.frameDifference(harness.decodePng(path.join(folder, 'shown.png')),
                                                 native.get(at).shown, `shown-${at}`, config);
      assert.equal(difference, null, difference);
    } finally {
      rmSync(folder, { recursive: true });
    }

    const dots = await pageScreenshot(page, 'raw-screenshot');
    named(dots.name, 'indexed');
    const actual = pngChunks(dots.bytes);
    const expected = pngChunks(native.get(at).indexed);
    assert.ok(expected.has('pHYs'), 'the recorder\'s shot has its pixel shape');
    for (const type of ['IHDR', 'PLTE', 'pHYs', 'IDAT'])
      assert.ok(actual.get(type)?.equals(expected.get(type)), `${type} differs`);
    assert.deepEqual([...actual.keys()].sort(), [...expected.keys()].sort());
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
