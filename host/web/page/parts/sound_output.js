// SPDX-License-Identifier: GPL-2.0-or-later
// The audio output: an AudioWorklet that plays a SampleQueue (the same queue behind a script
// processor where there is none), with the gain that mutes it.

// Runs in the AudioWorklet, from its source text beside SampleQueue's.
function registerSoundProcessor() {
  class MachineSound extends AudioWorkletProcessor {
    constructor(nodeOptions) {
      super();
      const o = nodeOptions.processorOptions;
      this.queue = new SampleQueue(o.cardRate, sampleRate, o.lagSeconds);
      this.port.onmessage = (event) => this.queue.take(event.data);
    }
    process(inputs, outputs) {
      this.queue.render(outputs[0][0], currentFrame / sampleRate);
      return true;
    }
  }
  registerProcessor('vornask-sound', MachineSound);
}

class SoundOutput {
  constructor(cardRate, lagSeconds) {
    this.cardRate = cardRate;
    this.lagSeconds = lagSeconds;
    this.context = null;
    this.send = null;  // posts a message to the queue, in the worklet or here
    this.gain = null;
    this.muted = false;
  }

  // Opens the output; called from the click, as browsers let sound start only after one.
  async open() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return false;
    try {
      // 'playback': the output's larger buffers wake the browser less often; picture and sound
      // keep to the one clock all the same.
      this.context = new AudioContextClass({ sampleRate: this.cardRate, latencyHint: 'playback' });
    } catch (error) {
      this.context = new AudioContextClass();  // then the queue resamples
    }
    const context = this.context;
    const resumed = context.resume().catch(() => {});
    this.gain = context.createGain();
    this.gain.connect(context.destination);
    const processorOptions = { cardRate: this.cardRate, lagSeconds: this.lagSeconds };
    try {
      if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined')
        throw new Error('no AudioWorklet');
      // From a data: URL, which loads from file:// too.
      const source = `${SampleQueue.toString()}\n(${registerSoundProcessor.toString()})();\n`;
      await context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(source));
      const node = new AudioWorkletNode(context, 'vornask-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions });
      node.connect(this.gain);
      this.send = (message, transfer) => node.port.postMessage(message, transfer || []);
    } catch (error) {
      // Where there is no worklet: the same queue on this thread, behind a script processor.
      const queue = new SampleQueue(this.cardRate, context.sampleRate, this.lagSeconds);
      const node = context.createScriptProcessor(2048, 0, 1);
      node.onaudioprocess = (event) =>
        queue.render(event.outputBuffer.getChannelData(0), event.playbackTime);
      node.connect(this.gain);
      this.send = (message) => queue.take(message);
    }
    await Promise.race([resumed, new Promise((resolve) => setTimeout(resolve, 500))]);
    return true;
  }

  running() {
    return this.context !== null && this.send !== null && this.context.state === 'running';
  }

  // Hands on `count` of the machine's 16-bit samples from `heap16` at the byte `pointer`, the
  // first of them the run's sample number `first`; false when nothing plays them.
  hand(heap16, pointer, count, first) {
    if (!this.running()) return false;
    const samples = new Float32Array(count);
    const from = heap16.subarray(pointer >> 1, (pointer >> 1) + count);
    for (let i = 0; i < count; ++i) samples[i] = from[i] / 32768;
    this.send({ first, samples }, [samples.buffer]);
    return true;
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.gain) this.gain.gain.value = muted ? 0 : 1;
  }
}
