// SPDX-License-Identifier: GPL-2.0-or-later
// Moving through a run in the page, in headless Chromium: after each seek, frame step, 5 s step
// and rewind the canvas shows the native recorder's --shot of the same moment with the same
// keys, forward and back; a link to a moment opened cold shows the same frame; the seek bar by
// the keyboard alone, none of whose keys reaches the PC; and a phone's drag back to the intro's
// first message, with the song of that moment.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { siteAndBrowser } from './browser_fixture.mjs';
import * as harness from './harness.mjs';

const config = harness.settings();
const KEYS = '10:space,45:space';  // the intro to 10 s, the built-in NFO, the greetings to 45 s
// Mid-fade, mid-note of the song, just before and just after the key at 10 s, mid-NFO scroll,
// mid-greetings raster, the greetings sliding off: each gone to from the one before, so that
// the table goes forward past what was played and back.
const MOMENTS = ['1.5', '20.5', '8.3', '44.2', '9.99', '10.02', '45.3', '1.5'];
const releaseNfo = readFileSync(path.join(harness.ROOT, 'VORNASK.NFO'));

const site = siteAndBrowser(config);

function assertSameFrame(actual, expected, name) {
  const difference = harness.frameDifference(actual, expected, name, config);
  assert.equal(difference, null, `${name}: ${difference}`);
}

// The recorder's shots for `keys` at `moments` (texts of seconds, as the page's links have them).
function shots(keys, moments) {
  return harness.recordShots(config, { keys, moments: [...new Set(moments)], nfo: releaseNfo });
}

// The moment on display as the page's link gives it: {keys, at}.
async function shownMoment(page) {
  const link = new URL(await page.evaluate(() => window.vornask.link()));
  return { keys: link.searchParams.get('keys') || '', at: link.searchParams.get('at') };
}

async function waitForMoveShown(page, what) {
  await harness.waitUntil(page, () => !window.vornask.seekBar.moving, { what });
}

// Waits until a move has left the moment `was` (a link's at=) and its frame is shown.
async function waitForMoveFrom(page, was, what) {
  await harness.waitUntil(page, (previous) => !window.vornask.seekBar.moving &&
                              new URL(window.vornask.link()).searchParams.get('at') !== previous,
                          { what }, was);
}

async function openAt(query) {
  const page = await harness.openPage(site.browser, `${site.server.url}?${query}`);
  await harness.startRun(page);
  await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause at at=' });
  await waitForMoveShown(page, 'the moment of at=');
  return page;
}

describe('moves against the recorder', () => {
  test('seeks forward past what was played and back show the recorder\'s frames', async () => {
    const native = shots(KEYS, MOMENTS);
    const page = await openAt(`fast&keys=${KEYS}&at=1.5`);
    for (const at of MOMENTS) {
      const reached = await page.evaluate((seconds) => window.vornask.seek(seconds), Number(at));
      assert.ok(Math.abs(reached - Number(at)) < 1e-3, `seek to ${at} s reached ${reached} s`);
      assertSameFrame(await harness.pageFrame(page), native.get(at), `seek-${at}`);
    }
    assert.equal(await page.evaluate(() => window.vornask.state), 'paused');
    // The bar's marks: each part from its first moment, as far as the run has got.
    const parts = (await page.evaluate(() => window.vornask.seekBar)).parts;
    assert.deepEqual(parts.map((entry) => entry.part), ['credit', 'intro', 'nfo', 'greetings']);
    assert.ok(parts[2].start > 10 && parts[2].start < 10.1 && parts[3].start > 39 &&
              parts[3].start < 40, `the parts start at ${parts.map((entry) => entry.start)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('frame steps and 5 s steps while paused show the frames of their moments', async () => {
    const page = await openAt(`fast&keys=${KEYS}&at=20.5`);
    const seen = [];
    const note = async (what) => seen.push({ what, moment: await shownMoment(page),
                                             frame: await harness.pageFrame(page) });
    for (const forward of [true, true, false, false, false]) {
      await page.evaluate((on) => window.vornask.stepFrame(on), forward);
      await note(forward ? 'frame on' : 'frame back');
    }
    for (const button of ['#back-seconds', '#on-seconds', '#on-seconds']) {
      const before = await page.evaluate(() => window.vornask.machineTime());
      await page.click(button);
      await harness.waitUntil(page, (was) => Math.abs(window.vornask.machineTime() - was) > 4 &&
                                             !window.vornask.seekBar.moving,
                              { what: `the move of ${button}` }, before);
      await note(button);
    }
    const times = seen.map((entry) => Number(entry.moment.at));
    assert.ok(times[0] > 20.5 && times[1] > times[0] && times[2] === times[0] && times[4] < 20.5,
              `frame steps went to ${times.join(', ')}`);
    const native = shots(KEYS, seen.map((entry) => entry.moment.at));
    for (const entry of seen)
      assertSameFrame(entry.frame, native.get(entry.moment.at), `${entry.what}-${entry.moment.at}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('rewind plays the run backwards while held, silent, and goes on from its picture',
       async () => {
    const page = await openAt(`keys=${KEYS}&at=24`);
    await page.click('#pause');  // playing: rewind runs over a playing run too
    await harness.waitUntil(page, () => window.vornask.state === 'running', { what: 'the run' });
    const box = await (await page.$('#rewind')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    const times = [];
    let samplesBefore = 0;
    for (let sample = 0; sample < 6; ++sample) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      times.push(await page.evaluate(() => window.vornask.machineTime()));
      if (sample === 0) samplesBefore = await page.evaluate(() => window.vornask.samplesPlayed);
    }
    assert.equal(await page.evaluate(() => window.vornask.samplesPlayed), samplesBefore,
                 'rewind is silent');
    await page.mouse.up();
    assert.ok(times.every((time, index) => index === 0 || time < times[index - 1]),
              `the run went backwards: ${times.join(', ')}`);
    await page.click('#pause');
    await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause' });
    await waitForMoveShown(page, 'the moment rewind let go at');
    const moment = await shownMoment(page);
    assert.ok(Number(moment.at) < 24, `rewind let go at ${moment.at} s`);
    assertSameFrame(await harness.pageFrame(page), shots(KEYS, [moment.at]).get(moment.at),
                    `rewind-${moment.at}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a link to a moment after the viewer\'s own keys, opened cold, shows the same frame',
     async () => {
  const page = await harness.openPage(site.browser, `${site.server.url}?fast`);
  await harness.startRun(page);
  await harness.waitUntil(page, () => window.vornask.machineTime() > 4, { what: '4 s of the intro' });
  await page.focus('#picture');
  await page.keyboard.press('Space');  // the viewer ends the intro: a key of the run's own
  await harness.waitUntil(page, () => window.vornask.seekBar.parts.some((p) => p.part === 'nfo'),
                          { what: 'the NFO' });
  await page.click('#pause');
  await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause' });
  const link = await page.evaluate(() => window.vornask.link());
  const { keys, at } = await shownMoment(page);
  assert.match(keys, /^\d+(\.\d+)?:\+space,\d+(\.\d+)?:-space$/, 'the viewer\'s press and release');
  const seen = await harness.pageFrame(page);
  await page.close();

  const cold = await harness.openPage(site.browser, link);
  await harness.startRun(cold);
  await harness.waitUntil(cold, () => window.vornask.state === 'paused', { what: 'the link\'s pause' });
  await waitForMoveShown(cold, 'the link\'s moment');
  assertSameFrame(await harness.pageFrame(cold), seen, 'link-cold');
  assertSameFrame(seen, shots(keys, [at]).get(at), `link-${at}`);
  assert.deepEqual(cold.errors, []);
  await cold.close();
});

test('the seek bar by the keyboard alone: Tab to it, its keys move the run, none reaches the PC',
     async () => {
  const page = await harness.openPage(site.browser, `${site.server.url}?keys=${KEYS}&at=30`);
  await page.focus('#start');
  await page.keyboard.press('Enter');
  await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause at 30 s' });
  await waitForMoveShown(page, 'the moment of at=');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'picture');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'seek-bar');
  const seen = [];
  for (const key of ['ArrowLeft', 'ArrowLeft', 'Period', 'Comma', 'ArrowRight', 'End']) {
    const before = await shownMoment(page);
    await page.keyboard.press(key);
    await waitForMoveFrom(page, before.at, `the move of ${key}`);
    seen.push({ key, moment: await shownMoment(page), frame: await harness.pageFrame(page) });
  }
  assert.deepEqual(seen.map((entry) => Math.round(Number(entry.moment.at))),
                   [25, 20, 20, 20, 25, 30]);
  const native = shots(KEYS, seen.map((entry) => entry.moment.at));
  for (const entry of seen)
    assertSameFrame(entry.frame, native.get(entry.moment.at), `key-${entry.key}-${entry.moment.at}`);
  // Home: power-on, before the first frame; nothing is on display.
  await page.keyboard.press('Home');
  await harness.waitUntil(page, () => !window.vornask.seekBar.moving &&
                                      window.vornask.machineTime() < 0.001, { what: 'power-on' });
  assert.equal(await page.evaluate(() => window.vornask.frame()), null);
  assert.equal(await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return bytes.some((value, index) => index % 4 !== 3 && value !== 0);
  }), false, 'the canvas is black');
  assert.deepEqual(await page.evaluate(() => window.vornask.keysPressed), [], 'no key reached the PC');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The sound handed to the output, as the page posts it to its worklet, from when `capture` is
// set: {first, samples} chunks, and {reset} where the sound starts anew from a move.
function captureSound() {
  window.soundChunks = [];
  window.captureSound = false;
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (message, transfer) {
    if (window.captureSound && message && message.samples)
      window.soundChunks.push({ first: message.first,
                                samples: Array.from(message.samples.subarray(0, message.count)) });
    else if (window.captureSound && message && message.reset) window.soundChunks.push({ reset: true });
    return post.call(this, message, transfer);
  };
}

// The recorder's sound for `keys` as 16-bit samples.
function recordSound(keys, untilSeconds) {
  const work = mkdtempSync(path.join(tmpdir(), 'vornask-web-sound-'));
  try {
    const folder = path.join(work, harness.PROGRAM_FOLDER);
    mkdirSync(folder);
    try {
      execFileSync(config.recorder, ['--dir', folder, '--keys', keys, '--until',
                                     String(untilSeconds), '--wav', path.join(work, 'run.wav')],
                   { stdio: 'ignore' });
    } catch (error) {
      if (error.status !== 124) throw error;  // 124: stopped at --until, as asked
    }
    const wav = readFileSync(path.join(work, 'run.wav'));
    const data = wav.indexOf('data') + 8;
    return new Int16Array(wav.buffer.slice(wav.byteOffset + data, wav.byteOffset + wav.length));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

test('a phone drags back to the intro\'s first message: its picture and its song', async () => {
  const page = await site.browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                           hasTouch: true });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.evaluateOnNewDocument(captureSound);
  await page.goto(`${site.server.url}?keys=${KEYS}`, { waitUntil: 'load' });
  await page.tap(harness.START_BUTTON);
  await harness.waitUntil(page, () => window.vornask.machineTime() > 7, { what: '7 s of the intro',
                                                                          timeout: 30000 });
  await page.tap('#pause');
  await harness.waitUntil(page, () => window.vornask.state === 'paused', { what: 'the pause' });
  const bar = await page.evaluate(() => window.vornask.seekBar);
  const intro = bar.parts.find((entry) => entry.part === 'intro');
  assert.ok(intro, 'the intro is marked on the bar');
  // The first message is on from the intro's first frames.
  const target = intro.start + 0.5;
  const box = await (await page.$('#seek-bar')).boundingBox();
  const xOf = (seconds) => box.x + box.width * (seconds / bar.max);
  const y = box.y + box.height / 2;
  await page.touchscreen.touchStart(xOf(bar.value), y);
  for (let step = 1; step <= 8; ++step)
    await page.touchscreen.touchMove(xOf(bar.value + (target - bar.value) * step / 8), y);
  await page.touchscreen.touchEnd();
  await waitForMoveShown(page, 'the dragged-to moment');
  const moment = await shownMoment(page);
  assert.ok(Math.abs(Number(moment.at) - target) < 0.5, `dragged to ${moment.at} s`);
  assertSameFrame(await harness.pageFrame(page), shots(KEYS, [moment.at]).get(moment.at),
                  `drag-${moment.at}`);

  await page.evaluate(() => { window.captureSound = true; });
  await page.tap('#pause');  // on from there, with its sound
  await harness.waitUntil(page, () => window.vornask.state === 'running', { what: 'the run again' });
  await harness.waitUntil(page, () => window.soundChunks.filter((c) => c.samples).length > 20,
                          { what: 'the sound after the drag' });
  const chunks = await page.evaluate(() => window.soundChunks);
  const song = recordSound(KEYS, Number(moment.at) + 3);
  const played = chunks.filter((chunk) => chunk.samples);
  const first = played[0].first;
  assert.ok(Math.abs(first / harness.CARD_RATE_HZ - Number(moment.at)) < 0.03,
            `the sound goes on from ${first / harness.CARD_RATE_HZ} s`);
  let compared = 0;
  for (const chunk of played) {
    chunk.samples.forEach((value, index) => {
      assert.equal(Math.round(value * 32768), song[chunk.first + index],
                   `sample ${chunk.first + index}`);
    });
    compared += chunk.samples.length;
  }
  assert.ok(compared > 4000, `${compared} samples compared`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
