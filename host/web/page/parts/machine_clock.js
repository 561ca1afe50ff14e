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
    // The moment a reading is for: just after a display refresh the refresh's own time, so that
    // the pacer's readings fall a refresh apart whatever delays its callback; else the present.
    this.refreshAt = null;
    this.audioSmooth = null;  // {value, at}: the smoothed audio clock and the moment it was read for
  }

  source(audio) {
    const now = (this.refreshAt ?? performance.now()) / 1000;
    return audio ? this.smoothAudio(now) : now;
  }

  // The audio clock moves in the output's bursts of several milliseconds: read at each refresh
  // as it is, it would put two frames in one refresh and none in the next. Between its readings
  // it runs on the page's clock, drawn a little towards each reading; a jump (a stall, a pause
  // of the output) is taken as it is.
  smoothAudio(now) {
    const raw = this.sound.context.currentTime;
    const last = this.audioSmooth;
    if (last !== null && now <= last.at) return last.value + (now - last.at);
    let value = last === null ? raw : last.value + (now - last.at);
    if (Math.abs(raw - value) > 0.03) value = raw;
    else value += (raw - value) * 0.05;
    this.audioSmooth = { value, at: now };
    return value;
  }

  read() { return this.anchorMachine + (this.source(this.usingAudio) - this.anchorSource); }

  seconds() {
    if (this.paused) return this.pausedAt;
    const audio = this.sound.running();
    if (audio !== this.usingAudio) this.anchor(this.read(), audio);
    return this.read();
  }

  anchor(machineSeconds, audio = this.sound.running()) {
    // Paused, the clock stands at the moment given (a move went there) and goes on from it.
    if (this.paused) this.pausedAt = machineSeconds;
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
