// SPDX-License-Identifier: GPL-2.0-or-later
// Parts of the page's script alone under node: the query as the page reads it, the pauses of a
// run (the user's and the hidden page's) across a restart, which controls each state enables, a
// press that is part of pressing Start, the keys the browser keeps, the words for sizes, exit
// codes and odd files, and the settings kept between visits.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { loadParts } from './page_parts.mjs';

const BOUNDARY = {
  PAGE_DOS_FOLDER: '/vornask', PAGE_BUILT_IN_NFO: '/builtin/VORNASK.NFO', PAGE_RUN_STOPPED: -1,
  PAGE_RUN_BAD_KEYS: -2, PAGE_RUN_CRASHED: -3, PAGE_RUN_BAD_STOP: -4,
};
const { MachineClock, Runs, isBrowserKey, Settings, readOptions, exitCodeWords, sizeInWords,
        contentsNote, START_PRESS_MS } = loadParts(
  ['options', 'machine_clock', 'runs', 'key_usages', 'keyboard', 'settings', 'nfo_input'],
  ['MachineClock', 'Runs', 'isBrowserKey', 'Settings', 'readOptions', 'exitCodeWords',
   'sizeInWords', 'contentsNote', 'START_PRESS_MS'],
  { ...BOUNDARY, performance, URLSearchParams, location: { protocol: 'http:' } });

const element = () => ({ hidden: false, disabled: false, textContent: '', setAttribute() {},
                         focus() {} });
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
    loaded: true,
    draw() {},
    fileSystem: { unlink() {}, writeFile() {}, readFile: () => new Uint8Array(0) },
  };
}

function fakeView() {
  const view = { body: { dataset: {} }, say() {}, setTitle(text) { this.title = text; } };
  for (const name of ['ended', 'ending', 'exitCode', 'startPanel', 'start', 'pause', 'restart',
                      'mute', 'volume', 'screenshot', 'rawScreenshot', 'builtInNfo', 'nfoName',
                      'canvas'])
    view[name] = element();
  const keys = [element(), element()];
  view.keysRow = { querySelectorAll: () => keys };
  return view;
}

async function runningPage() {
  const view = fakeView();
  const sound = { running: () => false, send: null };
  const clock = new MachineClock(sound);
  const machine = fakeMachine();
  const runs = new Runs({ view, options: { keys: '', stop: null, fast: false, nfo: true, problems: [] },
                          machine, sound, clock, canvasSize: { width: 0, height: 0 } });
  runs.startClicked = true;
  runs.loaded = Promise.resolve();
  runs.startRun();
  return { runs, clock, machine, view };
}

test('the query: each parameter checked, a bad one refused with what to mend', () => {
  const cases = [
    ['', { keys: '', stop: null, fast: false, nfo: true }, []],
    ['?fast&keys=10:space&stop=12&nfo=none', { keys: '10:space', stop: '12', fast: true, nfo: false }, []],
    ['?fast=', { fast: true }, []],
    ['?fast=2', { fast: false }, [/^fast=2: fast takes no value/]],
    ['?nfo=xyz', { nfo: true }, [/^nfo=xyz: only nfo=none is known/]],
    ['?keys=', { keys: '' }, [/^keys: it takes a key script/]],
    ['?stop', { stop: null }, [/^stop: it takes a number of seconds/]],
    ['?speed=9', {}, [/^speed=9: no such setting \(keys, stop, at, fast, nfo are\)/]],
    ['?stop=1&stop=2', { stop: '1' }, [/^stop=2: stop is given twice; the first is taken/]],
  ];
  for (const [search, expected, problems] of cases) {
    const options = readOptions(search);
    for (const [name, value] of Object.entries(expected)) assert.equal(options[name], value, `${search} ${name}`);
    assert.equal(options.problems.length, problems.length, search);
    problems.forEach((pattern, i) => assert.match(options.problems[i].text, pattern, search));
  }
});

describe('the controls each state enables', () => {
  test('only what does something: nothing of a run before Start, its end offers Run again alone',
       async () => {
    const view = fakeView();
    const sound = { running: () => false, send: null };
    const machine = fakeMachine();
    const runs = new Runs({ view, options: readOptions(''), machine, sound,
                            clock: new MachineClock(sound), canvasSize: { width: 0, height: 0 } });
    const enabled = () => ['pause', 'restart', 'screenshot', 'rawScreenshot', 'mute', 'volume']
      .filter((name) => !view[name].disabled).concat(
        view.keysRow.querySelectorAll().every((key) => !key.disabled) ? ['keys'] : []);
    runs.showControls();
    assert.deepEqual(enabled(), ['mute', 'volume'], 'before Start');
    runs.startClicked = true;
    runs.startRun();
    assert.deepEqual(enabled(), ['pause', 'restart', 'screenshot', 'rawScreenshot', 'mute', 'volume',
                                 'keys'], 'running');
    runs.togglePause();
    assert.deepEqual(enabled(), ['pause', 'restart', 'screenshot', 'rawScreenshot', 'mute', 'volume'],
                     'paused: no keys');
    assert.equal(view.title, 'VORNASK – paused');
    runs.togglePause();
    machine.finish(0);
    await settled();
    assert.deepEqual(enabled(), ['screenshot', 'rawScreenshot', 'mute', 'volume'], 'ended');
    assert.equal(view.ended.hidden, false, 'Run again is offered');
    assert.equal(view.ending.textContent, 'The program has ended.');
    assert.equal(view.exitCode.textContent, '', 'exit code 0 goes without a word');
    assert.equal(view.title, 'VORNASK – ended');
  });

  test('fast, or without a sound output, Mute and Volume are off', async () => {
    const view = fakeView();
    const sound = { running: () => false, send: null };
    const runs = new Runs({ view, options: readOptions('?fast'), machine: fakeMachine(), sound,
                            clock: new MachineClock(sound), canvasSize: { width: 0, height: 0 } });
    runs.showControls();
    assert.deepEqual([view.mute.disabled, view.volume.disabled], [true, true]);
  });

  test('a press on the picture is a key only after Start\'s own press and while the run goes on',
       async () => {
    const { runs } = await runningPage();
    runs.startPressEnded = 1000;
    assert.equal(runs.pressIsKey(1000 + START_PRESS_MS / 2), false, 'a double tap\'s second tap');
    assert.equal(runs.pressIsKey(1000 + START_PRESS_MS), true);
    runs.togglePause();
    assert.equal(runs.pressIsKey(1000 + START_PRESS_MS), false, 'paused');
  });
});

test('exit codes, sizes and odd files in words', () => {
  assert.deepEqual([0, 255, 3].map(exitCodeWords),
                   ['', 'it stopped with Ctrl-Break', 'it stopped with exit code 3']);
  assert.deepEqual([0, 1, 1023, 1024, 1536, 20000, 16 * 1024 * 1024, 20000000].map(sizeInWords),
                   ['0 bytes', '1 byte', '1023 bytes', '1 KB', '1.5 KB', '20 KB', '16 MB', '19 MB']);
  const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));
  assert.match(contentsNote(new Uint8Array(0)), /it is empty/);
  assert.equal(contentsNote(bytes('  \xb0\xb1\xb2 AN NFO \x1b[1mbold\r\n\x1a')), '');
  const program = new Uint8Array(4096).map((_, i) => (i * 37) & 0xff);
  assert.match(contentsNote(program), /does not look like text/);
});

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
    [{ code: 'KeyE', ctrlKey: true }, true], [{ code: 'KeyK', ctrlKey: true }, true],
    [{ code: 'KeyT', ctrlKey: true, shiftKey: true }, true], [{ code: 'KeyF', altKey: true }, true],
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
