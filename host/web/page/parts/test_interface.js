// SPDX-License-Identifier: GPL-2.0-or-later
// window.vornask, for tests:
//   machineTime()  machine time in seconds;
//   frame()        {width, height, rgba} of the frame on display at its own dot size (RGBA bytes),
//                  null before the first;
//   exitCode       the program's exit code once it has ended, null before (and after a stop);
//   samplesPlayed  sound samples handed to the audio output;
//   framesMade     frames the machine finished; picturesShown  those of them put on display;
//   keysPressed    the keys pressed for the PC so far, as USB HID usages, the latest last;
//   state          'loading', 'ready', 'running', 'paused', 'stopped', 'ended' or 'failed';
//   start()        what the start button does;
//   seek(seconds)  goes to that moment; resolves with the moment once its frame is on the canvas;
//   stepFrame(forward)  a frame on (true) or back; resolves as seek does;
//   link()         the link to the moment on display (keys= and at=);
//   checkpointBytes  what the run's checkpoints take;
//   seekBar        what the seek bar shows: {value, max, text, moving, rewinding, parts}, the
//                  parts as [{part, start}] in seconds.

function makeTestInterface({ runs, machine, seekBar }) {
  return {
    seek: (seconds) => seekBar.seekTo(seconds),
    stepFrame: (forward) => seekBar.stepFrame(forward),
    link: () => seekBar.link(),
    get seekBar() {
      seekBar.update();
      return seekBar.shown;
    },
    machineTime: () => machine.machineTime(),
    frame: () => machine.frame(),
    get exitCode() { return runs.exitCode; },
    get samplesPlayed() { return machine.samplesPlayed(); },
    get framesMade() { return machine.framesMade(); },
    get picturesShown() { return machine.picturesShown(); },
    get checkpointBytes() { return machine.checkpointBytes(); },
    get keysPressed() { return [...machine.keysPressed]; },
    get state() { return runs.state; },
    start: () => runs.start(),
  };
}
