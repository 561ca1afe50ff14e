// SPDX-License-Identifier: GPL-2.0-or-later
// The audio output: an AudioWorklet that plays a SampleQueue (the same queue behind a script
// processor where there is none), with the gain of the volume and the mute. The buffers that
// carry the samples go to the queue and come back to be filled again.

// Runs in the AudioWorklet, from its source text beside SampleQueue's.
function registerSoundProcessor() {
  class MachineSound extends AudioWorkletProcessor {
    constructor(nodeOptions) {
      super();
      const o = nodeOptions.processorOptions;
      const recycle = (samples) => this.port.postMessage(samples, [samples.buffer]);
      this.queue = new SampleQueue(o.cardRate, sampleRate, o.lagSeconds, recycle);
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
  // The samples a buffer holds; a larger block goes in several.
  static CHUNK_SAMPLES = 2048;
  // Buffers kept for reuse: more than are ever on their way at once.
  static MOST_SPARE_BUFFERS = 64;

  constructor(cardRate, lagSeconds) {
    this.cardRate = cardRate;
    this.lagSeconds = lagSeconds;
    this.context = null;
    this.send = null;  // posts a message to the queue, in the worklet or here
    this.gain = null;
    this.muted = false;
    this.volume = 1;  // 0 to 1
    this.spareBuffers = [];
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
    this.applyGain();
    const processorOptions = { cardRate: this.cardRate, lagSeconds: this.lagSeconds };
    try {
      if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined')
        throw new Error('no AudioWorklet');
      // From a data: URL, which loads from file:// too.
      const source = `${SampleQueue.toString()}\n(${registerSoundProcessor.toString()})();\n`;
      await context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(source));
      const node = new AudioWorkletNode(context, 'vornask-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions });
      node.port.onmessage = (event) => this.reuse(event.data);
      node.connect(this.gain);
      this.send = (message, transfer) => node.port.postMessage(message, transfer || []);
    } catch (error) {
      // Where there is no worklet: the same queue on this thread, behind a script processor.
      const queue = new SampleQueue(this.cardRate, context.sampleRate, this.lagSeconds,
                                    (samples) => this.reuse(samples));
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
    const start = pointer >> 1;
    for (let done = 0; done < count;) {
      const samples = this.spareBuffers.pop() || new Float32Array(SoundOutput.CHUNK_SAMPLES);
      const length = Math.min(samples.length, count - done);
      for (let i = 0; i < length; ++i) samples[i] = heap16[start + done + i] / 32768;
      this.send({ first: first + done, count: length, samples }, [samples.buffer]);
      done += length;
    }
    return true;
  }

  // A buffer back from the queue.
  reuse(samples) {
    if (this.spareBuffers.length < SoundOutput.MOST_SPARE_BUFFERS) this.spareBuffers.push(samples);
  }

  // A new run's samples count from 0 again: the last run's go.
  reset() {
    if (this.send) this.send({ reset: true });
  }

  setMuted(muted) {
    this.muted = muted;
    this.applyGain();
  }

  setVolume(volume) {
    this.volume = Math.min(1, Math.max(0, volume));
    this.applyGain();
  }

  // The slider's steps sound even: the gain is the square of the volume.
  applyGain() {
    if (this.gain) this.gain.gain.value = this.muted ? 0 : this.volume * this.volume;
  }
}
