// SPDX-License-Identifier: GPL-2.0-or-later
// The VORNASK page: runs the machine of vornask-machine.js from power-on after a click, shows its
// picture in the canvas, plays its sound through an AudioWorklet, passes keys on, and offers
// pause, mute, a screenshot, fullscreen and the user's own NFO.
//
// Query parameters: keys=AT:KEY,... (a key script as the recorder takes it), stop=SECONDS (the
// machine halts at that machine time, its frame left on display), fast (unpaced and silent),
// nfo=none (no NFO in the program's folder).
// window.vornask, for tests:
//   machineTime()  machine time in seconds;
//   frame()        {width, height, rgba} of the frame on display at its own dot size (RGBA bytes),
//                  null before the first;
//   exitCode       the program's exit code once it has ended, null before (and after a stop);
//   samplesPlayed  sound samples handed to the audio output;
//   framesMade     frames the machine finished; picturesShown  those of them put on display;
//   state          'loading', 'ready', 'running', 'paused', 'stopped', 'ended' or 'failed';
//   start()        what the start button does.
'use strict';

(() => {
  const CARD_RATE_HZ = 49716;
  // The sound plays this far behind machine time, so that its samples are there before they are
  // due although the page hands them on only every few milliseconds.
  const SOUND_LAG_SECONDS = 0.05;
  const DOS_FOLDER = '/vornask';
  const NFO_PATH = DOS_FOLDER + '/VORNASK.NFO';
  const BUILT_IN_NFO = '/builtin/VORNASK.NFO';
  // A larger file is no NFO; reading it whole would only exhaust the page's memory.
  const MAX_NFO_BYTES = 16 * 1024 * 1024;
  const RUN_STOPPED = -1;
  const BAD_KEYS = -2;
  const MACHINE_CRASHED = -3;

  // KeyboardEvent.code to the key's USB HID usage, the numbering of the machine's key table.
  const KEY_USAGES = (() => {
    const usages = {
      Enter: 0x28, Escape: 0x29, Backspace: 0x2a, Tab: 0x2b, Space: 0x2c, Minus: 0x2d,
      Equal: 0x2e, BracketLeft: 0x2f, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33,
      Quote: 0x34, Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, CapsLock: 0x39,
      PrintScreen: 0x46, ScrollLock: 0x47, Pause: 0x48, Insert: 0x49, Home: 0x4a, PageUp: 0x4b,
      Delete: 0x4c, End: 0x4d, PageDown: 0x4e, ArrowRight: 0x4f, ArrowLeft: 0x50,
      ArrowDown: 0x51, ArrowUp: 0x52, NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55,
      NumpadSubtract: 0x56, NumpadAdd: 0x57, NumpadEnter: 0x58, Numpad0: 0x62,
      NumpadDecimal: 0x63, IntlBackslash: 0x64, ControlLeft: 0xe0, ShiftLeft: 0xe1,
      AltLeft: 0xe2, MetaLeft: 0xe3, ControlRight: 0xe4, ShiftRight: 0xe5, AltRight: 0xe6,
      MetaRight: 0xe7,
    };
    for (let i = 0; i < 26; ++i) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
    for (let i = 1; i <= 9; ++i) usages['Digit' + i] = 0x1d + i;
    usages.Digit0 = 0x27;
    for (let i = 1; i <= 12; ++i) usages['F' + i] = 0x39 + i;
    for (let i = 1; i <= 9; ++i) usages['Numpad' + i] = 0x58 + i;
    return usages;
  })();

  const element = (id) => document.getElementById(id);
  const ui = {
    screen: element('screen'), canvas: element('picture'), start: element('start'),
    ended: element('ended'), ending: element('ending'), again: element('again'),
    pause: element('pause'), mute: element('mute'), screenshot: element('screenshot'),
    fullscreen: element('fullscreen'), nfoFile: element('nfo-file'), message: element('message'),
  };
  const say = (text) => { ui.message.textContent = text; };

  // --- The options of the query -------------------------------------------------------------
  function readOptions() {
    const query = new URLSearchParams(location.search);
    const options = { keys: query.get('keys') || '', stop: -1, fast: query.has('fast'),
                      nfo: query.get('nfo') !== 'none', error: null };
    if (query.has('stop')) {
      const text = query.get('stop');
      const seconds = /^\d+(\.\d*)?$|^\.\d+$/.test(text) ? Number(text) : NaN;
      if (!Number.isFinite(seconds)) options.error = `stop=${text} is not a number of seconds`;
      else options.stop = seconds;
    }
    const nfo = query.get('nfo');
    if (nfo !== null && nfo !== 'none') options.error = `nfo=${nfo}: only nfo=none is known`;
    return options;
  }
  const options = readOptions();

  // --- Turns of the event loop without a timer's clamping -------------------------------------
  const turns = [];
  const turnChannel = new MessageChannel();
  turnChannel.port1.onmessage = () => turns.shift()();
  const nextTurn = (callback) => { turns.push(callback); turnChannel.port2.postMessage(0); };

  // --- Sound -----------------------------------------------------------------------------------
  // The samples waiting to be played, by their number in the machine's count, and what plays at
  // each moment of the audio clock: the sample of machine time at that moment less the lag. Late
  // samples are passed over and missing ones are silence, so the sound never drifts from the
  // clock. The same class runs in the AudioWorklet (from its source text) and in the fallback.
  class SampleQueue {
    constructor(cardRate, outputRate, lagSeconds) {
      this.step = cardRate / outputRate;
      this.cardRate = cardRate;
      this.lagSeconds = lagSeconds;
      this.chunks = [];
      this.anchor = null;  // {machine, source}: machine seconds at an audio clock's reading
      this.paused = true;
    }
    take(message) {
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
             this.chunks[passed].first + this.chunks[passed].samples.length <= index)
        ++passed;
      if (passed > 0) this.chunks.splice(0, passed);
    }
    // At the card's own rate: the samples from `index` on, a chunk at a time.
    copy(output, index) {
      let filled = 0;
      for (const chunk of this.chunks) {
        if (filled === output.length) break;
        let offset = index + filled - chunk.first;
        if (offset >= chunk.samples.length) continue;
        if (offset < 0) {  // a gap before this chunk: silence
          const gap = Math.min(-offset, output.length - filled);
          output.fill(0, filled, filled + gap);
          filled += gap;
          offset = 0;
          if (filled === output.length) break;
        }
        const count = Math.min(chunk.samples.length - offset, output.length - filled);
        output.set(chunk.samples.subarray(offset, offset + count), filled);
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
        if (offset < chunk.samples.length) return chunk.samples[offset];
      }
      return 0;
    }
  }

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

  const sound = {
    context: null,
    send: null,  // posts a message to the queue, in the worklet or here
    gain: null,
    muted: false,

    // Opens the output; called from the click, as browsers let sound start only after one.
    async open() {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return false;
      try {
        // 'playback': the output's larger buffers wake the browser less often; picture and sound
        // keep to the one clock all the same.
        this.context = new AudioContextClass({ sampleRate: CARD_RATE_HZ, latencyHint: 'playback' });
      } catch (error) {
        this.context = new AudioContextClass();  // then the queue resamples
      }
      const context = this.context;
      const resumed = context.resume().catch(() => {});
      this.gain = context.createGain();
      this.gain.connect(context.destination);
      const processorOptions = { cardRate: CARD_RATE_HZ, lagSeconds: SOUND_LAG_SECONDS };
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
        const queue = new SampleQueue(CARD_RATE_HZ, context.sampleRate, SOUND_LAG_SECONDS);
        const node = context.createScriptProcessor(2048, 0, 1);
        node.onaudioprocess = (event) =>
          queue.render(event.outputBuffer.getChannelData(0), event.playbackTime);
        node.connect(this.gain);
        this.send = (message) => queue.take(message);
      }
      await Promise.race([resumed, new Promise((resolve) => setTimeout(resolve, 500))]);
      return true;
    },
    running() { return this.context !== null && this.send !== null && this.context.state === 'running'; },
    hand(pointer, count, first) {
      if (!this.running()) return false;
      const samples = new Float32Array(count);
      const from = machine.HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
      for (let i = 0; i < count; ++i) samples[i] = from[i] / 32768;
      this.send({ first, samples }, [samples.buffer]);
      return true;
    },
    setMuted(muted) {
      this.muted = muted;
      if (this.gain) this.gain.gain.value = muted ? 0 : 1;
    },
  };

  // --- The one clock ---------------------------------------------------------------------------
  // Machine time as it should be now: the audio clock's reading while sound plays, the page's
  // monotonic clock otherwise, from an anchor that ties a reading to a machine time. It stands
  // still while the page is paused; the pacer waits on it.
  const clock = {
    usingAudio: false,
    anchorMachine: 0,
    anchorSource: 0,
    paused: false,
    pausedAt: 0,
    pauseCount: 0,
    resumeWaiters: [],

    // The moment a reading is for: just after a display refresh the refresh's own time, so that
    // the pacer's readings fall a refresh apart whatever delays its callback; else the present.
    refreshAt: null,
    audioSmooth: null,  // {value, at}: the smoothed audio clock and the moment it was read for
    source(audio) {
      const now = (this.refreshAt ?? performance.now()) / 1000;
      return audio ? this.smoothAudio(now) : now;
    },
    // The audio clock moves in the output's bursts of several milliseconds: read at each refresh
    // as it is, it would put two frames in one refresh and none in the next. Between its readings
    // it runs on the page's clock, drawn a little towards each reading; a jump (a stall, a pause
    // of the output) is taken as it is.
    smoothAudio(now) {
      const raw = sound.context.currentTime;
      const last = this.audioSmooth;
      if (last !== null && now <= last.at) return last.value + (now - last.at);
      let value = last === null ? raw : last.value + (now - last.at);
      if (Math.abs(raw - value) > 0.03) value = raw;
      else value += (raw - value) * 0.05;
      this.audioSmooth = { value, at: now };
      return value;
    },
    read() { return this.anchorMachine + (this.source(this.usingAudio) - this.anchorSource); },
    seconds() {
      if (this.paused) return this.pausedAt;
      const audio = sound.running();
      if (audio !== this.usingAudio) this.anchor(this.read(), audio);
      return this.read();
    },
    anchor(machineSeconds, audio = sound.running()) {
      this.usingAudio = audio;
      this.anchorMachine = machineSeconds;
      this.anchorSource = this.source(audio);
      if (audio) {
        sound.send({ anchor: { machine: this.anchorMachine, source: this.anchorSource },
                     paused: this.paused });
      }
    },
    // Resolves after about `seconds` (0: the next turn of the event loop), and not before the
    // page runs again; with 1 when the page was paused meanwhile.
    wait(seconds) {
      this.refreshAt = null;
      const count = this.pauseCount;
      return new Promise((resolve) => {
        const done = () => {
          if (this.paused) this.resumeWaiters.push(() => resolve(1));
          else resolve(this.pauseCount !== count ? 1 : 0);
        };
        if (seconds <= 0) {
          nextTurn(done);
          return;
        }
        // Paced, the machine wakes only at the display's refreshes, the turn the page draws in
        // anyway: at the first one that leaves less than half a refresh to the time waited for.
        const until = performance.now() + seconds * 1000;
        let previous = null;
        const refresh = (now) => {
          const interval = previous === null ? 0 : now - previous;
          previous = now;
          if (this.paused) {
            done();  // read when the page runs again, at its own moment
          } else if (performance.now() + interval / 2 >= until) {
            this.refreshAt = now;
            done();
          } else {
            requestAnimationFrame(refresh);
          }
        };
        requestAnimationFrame(refresh);
      });
    },
    pause() {
      if (this.paused) return;
      this.pausedAt = this.read();
      this.paused = true;
      ++this.pauseCount;
      if (sound.send) sound.send({ paused: true });
    },
    resume() {
      if (!this.paused) return;
      this.paused = false;
      this.anchor(this.pausedAt);
      if (sound.send) sound.send({ paused: false });
      const waiters = this.resumeWaiters;
      this.resumeWaiters = [];
      for (const waiter of waiters) waiter();
    },
  };

  // --- The picture -------------------------------------------------------------------------------
  const context2d = ui.canvas.getContext('2d', { alpha: false });
  const picture = {
    // The canvas's size in device pixels, for the machine to scale its frame to.
    width: 0,
    height: 0,
    present(pointer, width, height, firstRow, endRow) {
      if (ui.canvas.width !== width || ui.canvas.height !== height) {
        ui.canvas.width = width;
        ui.canvas.height = height;
      }
      const bytes = new Uint8ClampedArray(machine.HEAPU8.buffer, pointer, width * height * 4);
      context2d.putImageData(new ImageData(bytes, width, height), 0, 0, 0, firstRow, width,
                             endRow - firstRow);
      if (!firstFrameShown) {
        firstFrameShown = true;
        performance.mark('vornask-first-frame');
      }
    },
    measure(entry) {
      let width;
      let height;
      if (entry && entry.devicePixelContentBoxSize) {
        width = entry.devicePixelContentBoxSize[0].inlineSize;
        height = entry.devicePixelContentBoxSize[0].blockSize;
      } else {
        const box = ui.canvas.getBoundingClientRect();
        width = Math.round(box.width * devicePixelRatio);
        height = Math.round(box.height * devicePixelRatio);
      }
      if (width === this.width && height === this.height) return;
      this.width = width;
      this.height = height;
      if (machine) machine._vornask_set_output_size(width, height);
    },
  };
  let firstFrameShown = false;
  // The machine's frames come at the display's own rate, about 70 a second; the canvas takes the
  // newest at the page's next refresh after a change, and nothing while the picture stands still.
  let drawPending = false;
  const draw = () => {
    drawPending = false;
    if (machine) machine._vornask_draw();
  };
  // Unpaced, the picture races by: a few draws a second show it going without taking the time
  // the machine runs in.
  const FAST_DRAW_INTERVAL_MS = 100;
  const pictureChanged = () => {
    if (drawPending) return;
    drawPending = true;
    if (options.fast) setTimeout(() => requestAnimationFrame(draw), FAST_DRAW_INTERVAL_MS);
    else requestAnimationFrame(draw);
  };
  if (window.ResizeObserver) {
    const observer = new ResizeObserver((entries) => picture.measure(entries[0]));
    try {
      observer.observe(ui.canvas, { box: 'device-pixel-content-box' });
    } catch (error) {
      observer.observe(ui.canvas);
    }
  } else {
    window.addEventListener('resize', () => picture.measure(null));
  }

  // --- The machine and its runs --------------------------------------------------------------
  let machine = null;
  let sizeBuffer = 0;
  const run = {
    state: 'loading',
    exitCode: null,
    active: false,
    restartWanted: false,
    userPaused: false,
    nfo: null,  // the user's own file: {name, bytes}
  };

  const pageHooks = {
    clockSeconds: () => clock.seconds(),
    anchorClock: (seconds) => clock.anchor(seconds),
    wait: (seconds) => clock.wait(seconds),
    pictureChanged: () => pictureChanged(),
    present: (...args) => picture.present(...args),
    handSamples: (pointer, count, first) => sound.hand(pointer, count, first),
    playsSound: () => sound.running(),
  };

  const loaded = (typeof VornaskMachine === 'function'
    ? VornaskMachine({ page: pageHooks, printErr: (text) => console.warn(text) })
    : Promise.reject(new Error('vornask-machine.js did not load')))
    .then((module) => {
      machine = module;
      sizeBuffer = machine._malloc(8);
      machine.FS.mkdir(DOS_FOLDER);
      setState('ready');
      picture.measure(null);
      return module;
    })
    .catch((error) => {
      setState('failed');
      say(`The machine could not be loaded: ${error.message || error}`);
      throw error;
    });

  function setState(state) {
    run.state = state;
    document.body.dataset.state = state;
  }

  // Lays out the program's folder: the user's NFO, the built-in one, or none.
  function prepareFolder() {
    const FS = machine.FS;
    try { FS.unlink(NFO_PATH); } catch (error) { /* not there */ }
    if (run.nfo) FS.writeFile(NFO_PATH, run.nfo.bytes);
    else if (options.nfo) FS.writeFile(NFO_PATH, FS.readFile(BUILT_IN_NFO));
  }

  async function startRun() {
    if (run.active) return;
    run.active = true;
    run.exitCode = null;
    run.restartWanted = false;
    ui.ended.hidden = true;
    ui.start.hidden = true;
    prepareFolder();
    setState(clock.paused ? 'paused' : 'running');
    for (const button of [ui.pause, ui.mute, ui.screenshot]) button.disabled = false;
    ui.mute.disabled = options.fast || sound.send === null;
    const code = await machine.ccall(
      'vornask_run', 'number', ['string', 'number', 'number', 'number', 'number'],
      [options.keys, options.stop, options.fast ? 1 : 0, picture.width, picture.height],
      { async: true });
    run.active = false;
    const message = machine.UTF8ToString(machine._vornask_message());
    if (run.restartWanted) {
      startRun();
      return;
    }
    if (code >= 0) {
      run.exitCode = code;
      setState('ended');
      ui.ending.textContent = `The program ended with exit code ${code}.`;
      ui.ended.hidden = false;
    } else if (code === RUN_STOPPED) {
      setState('stopped');
      ui.ending.textContent = `Stopped at ${options.stop} s of machine time (stop=${options.stop}).`;
      ui.ended.hidden = false;
    } else {
      setState('failed');
      say(code === BAD_KEYS ? `keys=${options.keys}: ${message}`
        : code === MACHINE_CRASHED ? `The program crashed the machine: ${message}`
          : `The run failed (${code}).`);
    }
    ui.pause.disabled = true;
  }

  // Starts a run anew (a new NFO); a run on now is stopped first.
  function restartRun() {
    if (run.active) {
      run.restartWanted = true;
      machine._vornask_stop();
      if (clock.paused && !run.userPaused) return;  // a hidden page restarts when seen again
      if (clock.paused) setPaused(false);
    } else if (run.state !== 'ready' && run.state !== 'loading') {
      startRun();
    }
  }

  // A click while the machine still loads starts the run as soon as it is there.
  let startClicked = false;
  async function start() {
    if (startClicked || (run.state !== 'ready' && run.state !== 'loading')) return;
    startClicked = true;
    performance.mark('vornask-start');
    ui.start.disabled = true;
    if (options.error) {
      say(options.error);
      setState('failed');
      return;
    }
    // The sound is opened inside the click; the machine is ready by then, or nearly.
    const opened = options.fast ? Promise.resolve(false) : sound.open().catch(() => false);
    try {
      await loaded;
    } catch (error) {
      return;  // said on the page
    }
    if (!(await opened) && !options.fast) say('No sound output: the intro runs silently.');
    startRun();
  }

  // --- Controls ----------------------------------------------------------------------------------
  function setPaused(paused) {
    if (paused) clock.pause();
    else clock.resume();
    ui.pause.textContent = paused ? 'Resume' : 'Pause';
    if (run.active) setState(paused ? 'paused' : 'running');
  }

  ui.start.addEventListener('click', start);
  ui.again.addEventListener('click', () => { if (!run.active) startRun(); });
  ui.pause.addEventListener('click', () => {
    run.userPaused = !clock.paused;
    setPaused(run.userPaused);
  });
  ui.mute.addEventListener('click', () => {
    sound.setMuted(!sound.muted);
    ui.mute.textContent = sound.muted ? 'Unmute' : 'Mute';
  });
  let screenshotCount = 0;
  ui.screenshot.addEventListener('click', () => {
    const path = '/screenshot.png';
    // Called directly: ccall, while the run sleeps, would take the call for the run's own.
    if (!machine._vornask_screenshot()) {
      say(`No screenshot: ${machine.UTF8ToString(machine._vornask_message())}`);
      return;
    }
    const bytes = machine.FS.readFile(path);
    machine.FS.unlink(path);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = `vornask-${String(++screenshotCount).padStart(4, '0')}.png`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (ui.screen.requestFullscreen) {
      ui.screen.requestFullscreen().catch((error) => say(`No fullscreen: ${error.message}`));
    }
  }
  ui.fullscreen.addEventListener('click', toggleFullscreen);

  // --- Keys --------------------------------------------------------------------------------------
  const swallowed = new Set();  // the page's own keys down, whose release the machine must not see
  function onKey(event) {
    if (!run.active || !machine) return;
    const pressed = event.type === 'keydown';
    if (pressed && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      swallowed.add(event.code);
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (!pressed && swallowed.delete(event.code)) {
      event.preventDefault();
      return;
    }
    const usage = KEY_USAGES[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    machine._vornask_key(usage, pressed ? 1 : 0, event.repeat ? 1 : 0);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  function releaseKeys() {
    swallowed.clear();
    if (machine && run.active) machine._vornask_release_keys();
  }
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseKeys();
      setPaused(true);
    } else if (!run.userPaused) {
      setPaused(false);
    }
  });

  // --- The user's own NFO ------------------------------------------------------------------------
  async function takeNfo(file) {
    if (!file) return;
    if (file.size > MAX_NFO_BYTES) {
      say(`${file.name} is ${file.size} bytes, more than an NFO can be (${MAX_NFO_BYTES} at most).`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      say(`${file.name || 'The file'} could not be read${error && error.message ? `: ${error.message}` : ''}.`);
      return;
    }
    run.nfo = { name: file.name, bytes };
    say(`Showing your ${file.name} as VORNASK.NFO.`);
    if (!startClicked) return;  // shown when the run starts
    await loaded;
    restartRun();
  }

  ui.nfoFile.addEventListener('change', () => {
    const file = ui.nfoFile.files && ui.nfoFile.files[0];
    takeNfo(file);
    ui.nfoFile.value = '';
  });
  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    ++dragDepth;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    const files = event.dataTransfer && event.dataTransfer.files;
    if (!files || files.length === 0) {
      say('Only a file can be dropped here, to be shown as VORNASK.NFO.');
      return;
    }
    if (files.length > 1) say(`${files.length} files were dropped; the first is taken.`);
    takeNfo(files[0]);
  });

  // --- The test interface ----------------------------------------------------------------------
  window.vornask = {
    machineTime: () => (machine ? machine._vornask_machine_time() : 0),
    frame() {
      if (!machine) return null;
      const pointer = machine._vornask_frame(sizeBuffer);
      if (!pointer) return null;
      const width = machine.HEAP32[sizeBuffer >> 2];
      const height = machine.HEAP32[(sizeBuffer >> 2) + 1];
      return { width, height, rgba: machine.HEAPU8.slice(pointer, pointer + width * height * 4) };
    },
    get exitCode() { return run.exitCode; },
    get samplesPlayed() { return machine ? machine._vornask_samples_played() : 0; },
    get framesMade() { return machine ? machine._vornask_frames_made() : 0; },
    get picturesShown() { return machine ? machine._vornask_pictures_shown() : 0; },
    get state() { return run.state; },
    start,
  };
})();
