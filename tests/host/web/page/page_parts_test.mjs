// SPDX-License-Identifier: GPL-2.0-or-later
// Parts of the page's script alone under node: the pauses of a run (the user's and the hidden
// page's) across a restart, the keys the browser keeps, and the settings kept between visits.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { loadParts } from './page_parts.mjs';

const BOUNDARY = {
  PAGE_DOS_FOLDER: '/vornask', PAGE_BUILT_IN_NFO: '/builtin/VORNASK.NFO', PAGE_RUN_STOPPED: -1,
  PAGE_RUN_BAD_KEYS: -2, PAGE_RUN_CRASHED: -3, PAGE_RUN_BAD_STOP: -4,
};
const { MachineClock, Runs, isBrowserKey, Settings } = loadParts(
  ['machine_clock', 'runs', 'key_usages', 'keyboard', 'settings'],
  ['MachineClock', 'Runs', 'isBrowserKey', 'Settings'],
  { ...BOUNDARY, performance, location: { protocol: 'http:' } });

const element = () => ({ hidden: false, disabled: false, textContent: '', setAttribute() {} });
const settled = () => new Promise((resolve) => setImmediate(resolve));

// A machine whose run lasts until it is stopped.
function fakeMachine() {
  return {
    runs: 0,
    finish: null,
    run() {
      ++this.runs;
      return new Promise((resolve) => { this.finish = resolve; });
    },
    stop() { this.finish(BOUNDARY.PAGE_RUN_STOPPED); },
    message: () => '',
    fileSystem: { unlink() {}, writeFile() {}, readFile: () => new Uint8Array(0) },
  };
}

async function runningPage() {
  const view = { body: { dataset: {} }, say() {} };
  for (const name of ['ended', 'ending', 'exitCode', 'startPanel', 'start', 'pause', 'restart',
                      'mute', 'screenshot', 'builtInNfo', 'nfoName', 'canvas'])
    view[name] = element();
  const sound = { running: () => false, send: null };
  const clock = new MachineClock(sound);
  const machine = fakeMachine();
  const runs = new Runs({ view, options: { keys: '', stop: null, fast: false, nfo: true },
                          machine, sound, clock, canvasSize: { width: 0, height: 0 } });
  runs.startClicked = true;
  runs.loaded = Promise.resolve();
  runs.startRun();
  return { runs, clock, machine, view };
}

describe('the pauses of a run', () => {
  test('a new NFO after a pause restarts the run unpaused, and it stays so', async () => {
    const { runs, clock, machine, view } = await runningPage();
    runs.togglePause();
    assert.equal(clock.paused, true);
    await runs.takeNfo({ name: 'mine.nfo', bytes: new Uint8Array(1) });
    await settled();
    assert.equal(machine.runs, 2, 'the run restarted');
    assert.equal(clock.paused, false);
    assert.equal(view.pause.textContent, 'Pause');
    runs.pageHidden(true);
    runs.pageHidden(false);
    assert.equal(clock.paused, false, 'seen again, the page goes on');
  });

  test('the user\'s pause outlasts a hidden page; a hidden page\'s restart waits to be seen',
       async () => {
    const { runs, clock } = await runningPage();
    runs.togglePause();
    runs.pageHidden(true);
    runs.pageHidden(false);
    assert.equal(clock.paused, true);
    runs.togglePause();
    runs.pageHidden(true);
    runs.restart();
    await settled();
    assert.equal(clock.paused, true);
    runs.pageHidden(false);
    assert.equal(clock.paused, false);
    assert.equal(runs.state, 'running');
  });
});

test('the browser keeps reload, zoom, find, tabs, fullscreen, developer tools and Cmd', () => {
  const cases = [
    [{ code: 'F5' }, true], [{ code: 'KeyR', ctrlKey: true }, true],
    [{ code: 'Equal', ctrlKey: true }, true], [{ code: 'Minus', ctrlKey: true }, true],
    [{ code: 'Digit0', ctrlKey: true }, true], [{ code: 'KeyF', ctrlKey: true }, true],
    [{ code: 'KeyT', ctrlKey: true }, true], [{ code: 'KeyW', ctrlKey: true }, true],
    [{ code: 'F11' }, true], [{ code: 'KeyI', ctrlKey: true, shiftKey: true }, true],
    [{ code: 'F12' }, true], [{ code: 'KeyR', metaKey: true }, true],
    [{ code: 'Tab' }, true], [{ code: 'Tab', shiftKey: true }, true],
    [{ code: 'ArrowLeft', altKey: true }, true],
    [{ code: 'Space' }, false], [{ code: 'Enter' }, false], [{ code: 'Escape' }, false],
    [{ code: 'Pause', ctrlKey: true }, false], [{ code: 'KeyR' }, false],
    [{ code: 'ArrowLeft' }, false], [{ code: 'F1' }, false], [{ code: 'KeyC', ctrlKey: true }, false],
  ];
  for (const [event, kept] of cases)
    assert.equal(isBrowserKey(event), kept, JSON.stringify(event));
});

describe('the settings kept between visits', () => {
  const memoryStorage = (text = null) =>
    ({ text, getItem() { return this.text; }, setItem(key, value) { this.text = value; } });

  test('the mute and the volume come back on the next visit', () => {
    const storage = memoryStorage();
    new Settings(storage).set({ muted: true, volume: 0.4 });
    const next = new Settings(storage);
    assert.deepEqual([next.muted, next.volume], [true, 0.4]);
  });

  test('unreadable, out of range or refused storage gives the defaults and loses nothing', () => {
    for (const text of ['not json', '{"muted": "yes", "volume": "loud"}', '[]']) {
      const settings = new Settings(memoryStorage(text));
      assert.deepEqual([settings.muted, settings.volume], [false, 1], text);
    }
    assert.equal(new Settings(memoryStorage('{"volume": 7}')).volume, 1);
    const refusing = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('denied'); } };
    const settings = new Settings(refusing);
    settings.set({ volume: 0.5 });
    assert.equal(settings.volume, 0.5, 'kept for the visit');
  });
});
