// SPDX-License-Identifier: GPL-2.0-or-later
// The sound output of the benchmark's own pages: an AudioWorklet that plays the chunks posted to
// it one after another, silence when it runs dry.
'use strict';

function benchSoundProcessor() {
  class QueuedSound extends AudioWorkletProcessor {
    constructor() {
      super();
      this.chunks = [];
      this.offset = 0;
      this.port.onmessage = (event) => this.chunks.push(event.data);
    }
    process(inputs, outputs) {
      const output = outputs[0][0];
      let filled = 0;
      while (filled < output.length && this.chunks.length > 0) {
        const chunk = this.chunks[0];
        const count = Math.min(chunk.length - this.offset, output.length - filled);
        output.set(chunk.subarray(this.offset, this.offset + count), filled);
        filled += count;
        this.offset += count;
        if (this.offset === chunk.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      }
      output.fill(0, filled);
      return true;
    }
  }
  registerProcessor('bench-sound', QueuedSound);
}

// Opens an output at `rate`; resolves with {context, post(Float32Array)}.
async function openBenchSound(rate, latencyHint) {
  let context;
  try {
    context = new AudioContext({ sampleRate: rate, latencyHint });
  } catch (error) {
    context = new AudioContext({ latencyHint });
  }
  await context.resume();
  const source = `(${benchSoundProcessor.toString()})();\n`;
  await context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(source));
  const node = new AudioWorkletNode(context, 'bench-sound', {
    numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
  node.connect(context.destination);
  return { context, post: (samples) => node.port.postMessage(samples, [samples.buffer]) };
}
