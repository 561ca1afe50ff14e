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
//   start()        what the start button does.

function makeTestInterface({ runs, machine }) {
  return {
    machineTime: () => machine.machineTime(),
    frame: () => machine.frame(),
    get exitCode() { return runs.exitCode; },
    get samplesPlayed() { return machine.samplesPlayed(); },
    get framesMade() { return machine.framesMade(); },
    get picturesShown() { return machine.picturesShown(); },
    get keysPressed() { return [...machine.keysPressed]; },
    get state() { return runs.state; },
    start: () => runs.start(),
  };
}
