// SPDX-License-Identifier: GPL-2.0-or-later
// The samples waiting to be played, by their number in the run's count, and what plays at each
// moment of the audio clock: the sample of machine time at that moment less the lag. Late
// samples are passed over and missing ones are silence, so the sound never drifts from the
// clock. The same class runs in the AudioWorklet (from its source text) and in the fallback.
// A chunk is {first, count, samples}: `count` samples from `first` on, in a buffer of its own
// that goes back through `recycle` once played or passed over, to be filled again.

class SampleQueue {
  constructor(cardRate, outputRate, lagSeconds, recycle = () => {}) {
    this.step = cardRate / outputRate;
    this.cardRate = cardRate;
    this.lagSeconds = lagSeconds;
    this.recycle = recycle;
    this.chunks = [];
    this.anchor = null;  // {machine, source}: machine seconds at an audio clock's reading
    this.paused = true;
  }

  // A message of the page: a chunk, an anchor, a pause, or a reset for a new run, whose samples
  // count from 0 again.
  take(message) {
    if (message.reset) this.dropBefore(Infinity);
    if (message.samples) this.chunks.push(message);
    if ('anchor' in message) this.anchor = message.anchor;
    if ('paused' in message) this.paused = message.paused;
  }

  // Fills `output` with what plays from `seconds` of the audio clock on.
  render(output, seconds) {
    if (this.paused || this.anchor === null) {
      output.fill(0);
      return;
    }
    const machine = this.anchor.machine + (seconds - this.anchor.source) - this.lagSeconds;
    const position = machine * this.cardRate;
    this.dropBefore(Math.floor(position) - 1);
    if (this.step === 1) this.copy(output, Math.round(position));
    else this.resample(output, position);
  }

  dropBefore(index) {
    let passed = 0;
    while (passed < this.chunks.length &&
           this.chunks[passed].first + this.chunks[passed].count <= index) {
      this.recycle(this.chunks[passed].samples);
      ++passed;
    }
    if (passed > 0) this.chunks.splice(0, passed);
  }

  // At the card's own rate: the samples from `index` on, a chunk at a time.
  copy(output, index) {
    let filled = 0;
    for (const chunk of this.chunks) {
      if (filled === output.length) break;
      let offset = index + filled - chunk.first;
      if (offset >= chunk.count) continue;
      if (offset < 0) {  // a gap before this chunk: silence
        const gap = Math.min(-offset, output.length - filled);
        output.fill(0, filled, filled + gap);
        filled += gap;
        offset = 0;
        if (filled === output.length) break;
      }
      const count = Math.min(chunk.count - offset, output.length - filled);
      for (let i = 0; i < count; ++i) output[filled + i] = chunk.samples[offset + i];
      filled += count;
    }
    output.fill(0, filled);
  }

  // At another rate: each output sample between the two card samples around it.
  resample(output, position) {
    for (let i = 0; i < output.length; ++i, position += this.step) {
      const first = Math.floor(position);
      const a = this.sampleAt(first);
      const b = this.sampleAt(first + 1);
      output[i] = a + (b - a) * (position - first);
    }
  }

  sampleAt(index) {
    for (const chunk of this.chunks) {
      const offset = index - chunk.first;
      if (offset < 0) return 0;
      if (offset < chunk.count) return chunk.samples[offset];
    }
    return 0;
  }
}
