// SPDX-License-Identifier: GPL-2.0-or-later
// Puts the page together: runs the machine of vornask-machine.js from power-on after a click,
// shows its picture in the canvas, plays its sound, passes keys and taps on, and offers the
// player's controls and the user's own NFO.

// The sound plays this far behind machine time, so that its samples are there before they are
// due although the page hands them on only every few milliseconds.
const SOUND_LAG_SECONDS = 0.05;

const view = findPageView(document);
const options = readOptions(location.search);
const settings = new Settings(pageStorage());
const machine = new MachineLink();
const sound = new SoundOutput(PAGE_CARD_RATE_HZ, SOUND_LAG_SECONDS);
const clock = new MachineClock(sound);
const presenter = new Presenter({ canvas: view.canvas, machine, clock, fast: options.fast,
                                  nextTurn: makeNextTurn() });
const canvasSize = new CanvasSize(view.canvas, machine);
const runs = new Runs({ view, options, machine, sound, clock, canvasSize });

canvasSize.observe();
connectControls({ view, runs, sound, machine, settings });
connectKeyboard({ view, runs, machine, touchScreen: isTouchScreen() });
connectTouch({ view, runs, machine });
connectNfoInput({ view, runs });
showVersion(view);
const seekRow = buildSeekRow(view.seekRow);
const seekBar = new SeekBar({ view, row: seekRow, machine, runs });
seekBar.connect();
connectMomentButtons({ view, row: seekRow, runs, machine, seekBar });
machine.wakeRun = () => presenter.wake();
runs.onState = (state) => {
  enableMomentButtons(seekRow, { active: state === 'running' || state === 'paused',
                                 paused: state === 'paused' });
  seekBar.update();
};
window.vornask = makeTestInterface({ runs, machine, seekBar });

// What the machine calls on the page.
runs.load({
  clockSeconds: () => clock.seconds(),
  anchorClock: (seconds) => clock.anchor(seconds),
  wait: (seconds) => presenter.wait(seconds),
  pictureChanged: () => presenter.pictureChanged(),
  moveDone: () => {
    if (machine.frameMoment() === null) presenter.clear();
    seekBar.moveDone();
  },
  restartSound: () => sound.reset(),
  present: (...args) => presenter.present(...args),
  handSamples: (pointer, count, first) => sound.hand(machine.heap16, pointer, count, first),
});
