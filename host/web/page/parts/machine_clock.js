// SPDX-License-Identifier: GPL-2.0-or-later
// The one clock: machine time as it should be now, the audio clock's reading while sound plays,
// the page's monotonic clock otherwise, from an anchor that ties a reading to a machine time. It
// stands still while the page is paused; the pacer waits on it.

class MachineClock {
  constructor(sound) {
    this.sound = sound;
    this.usingAudio = false;
    this.anchorMachine = 0;
    this.anchorSource = 0;
    this.paused = false;
    this.pausedAt = 0;
    this.pauseCount = 0;  // pauses so far, for a wait to tell whether one came meanwhile
    this.resumeWaiters = [];
  }

  source(audio) { return audio ? this.sound.context.currentTime : performance.now() / 1000; }
  read() { return this.anchorMachine + (this.source(this.usingAudio) - this.anchorSource); }

  seconds() {
    if (this.paused) return this.pausedAt;
    const audio = this.sound.running();
    if (audio !== this.usingAudio) this.anchor(this.read(), audio);
    return this.read();
  }

  anchor(machineSeconds, audio = this.sound.running()) {
    this.usingAudio = audio;
    this.anchorMachine = machineSeconds;
    this.anchorSource = this.source(audio);
    if (audio) {
      this.sound.send({ anchor: { machine: this.anchorMachine, source: this.anchorSource },
                        paused: this.paused });
    }
  }

  // Calls `callback` once the clock runs again.
  whenRunning(callback) {
    if (this.paused) this.resumeWaiters.push(callback);
    else callback();
  }

  pause() {
    if (this.paused) return;
    this.pausedAt = this.read();
    this.paused = true;
    ++this.pauseCount;
    if (this.sound.send) this.sound.send({ paused: true });
  }

  resume() {
    if (!this.paused) return;
    this.paused = false;
    this.anchor(this.pausedAt);
    if (this.sound.send) this.sound.send({ paused: false });
    const waiters = this.resumeWaiters;
    this.resumeWaiters = [];
    for (const waiter of waiters) waiter();
  }
}
