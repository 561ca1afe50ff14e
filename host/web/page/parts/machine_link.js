// SPDX-License-Identifier: GPL-2.0-or-later
// The machine of vornask-machine.js as the page calls it: loading it, a run, keys, the canvas's
// size, and what the page reads back. Before it has loaded, each call does nothing.

class MachineLink {
  static KEYS_KEPT = 256;
  // The run's parts in their order, as the machine numbers them.
  static RUN_PARTS = ['credit', 'intro', 'nfo', 'greetings', 'end'];

  constructor() {
    this.module = null;
    this.sizeBuffer = 0;  // two ints, for the size of the frame read back
    this.timelineBuffer = 0;  // nine doubles, for the timeline read back
    this.wakeRun = () => {};
    this.keysPressed = [];  // the latest presses handed on, as usages, for the page's tests
  }

  // Loads the machine with the page's functions that it calls (`hooks`).
  load(hooks) {
    if (typeof VornaskMachine !== 'function')
      return Promise.reject(new Error('vornask-machine.js did not load'));
    return VornaskMachine({ page: hooks, printErr: (text) => console.warn(text) })
      .then((module) => {
        this.module = module;
        this.sizeBuffer = module._malloc(8);
        this.timelineBuffer = module._malloc(9 * 8);
        return this;
      });
  }

  get loaded() { return this.module !== null; }
  get fileSystem() { return this.module.FS; }
  get heapU8() { return this.module.HEAPU8; }
  get heap16() { return this.module.HEAP16; }

  // A run from power-on; resolves with its exit code or one of the negative PAGE_RUN_ codes.
  // `stop`, `at`: the stop= and at= texts, which the machine checks, or null. The code is read
  // once the run is over: the call's own value is lost when the run gave the page its turns.
  run({ keys, stop, at, fast, width, height }) {
    return this.module.ccall(
      'vornask_run', 'number',
      ['string', 'number', 'string', 'number', 'string', 'number', 'number', 'number'],
      [keys, stop === null ? 0 : 1, stop || '', at === null ? 0 : 1, at || '', fast ? 1 : 0,
       width, height], { async: true })
      .then(() => this.module._vornask_run_code());
  }

  // Moves through the run; each wakes the run's wait (`wakeRun`, set by the page), so that the
  // move is carried out at once, paused or not.
  seek(seconds) { this.move(() => this.module._vornask_seek(seconds)); }
  stepFrame(forward) { this.move(() => this.module._vornask_step_frame(forward ? 1 : 0)); }
  rewind(held) { this.move(() => this.module._vornask_rewind(held ? 1 : 0)); }
  move(call) {
    if (!this.module) return;
    call();
    this.wakeRun();
  }

  // {now, furthest, moving, rewinding, parts: [{part, start}]} in seconds, the parts the run
  // has reached in their order.
  timeline() {
    if (!this.module) return null;
    this.module._vornask_timeline(this.timelineBuffer);
    const values = this.module.HEAPF64.subarray(this.timelineBuffer >> 3,
                                                (this.timelineBuffer >> 3) + 9);
    const parts = [];
    MachineLink.RUN_PARTS.forEach((part, index) => {
      if (values[4 + index] >= 0) parts.push({ part, start: values[4 + index] });
    });
    return { now: values[0], furthest: values[1], moving: values[2] !== 0,
             rewinding: values[3] !== 0, parts };
  }

  // The moment on display: the keys before it, in the recorder's syntax, and its time.
  moment() {
    if (!this.module) return null;
    const keys = this.module.UTF8ToString(this.module._vornask_moment_keys());
    return { keys, at: this.module.UTF8ToString(this.module._vornask_moment_time()) };
  }

  // What is wrong with a key script or a stop time as a run would take them; null when nothing.
  // Called before any run: a string argument would be taken for a sleeping run's own call.
  checkKeys(keys) { return this.check('vornask_check_keys', keys); }
  checkStop(stop) { return this.check('vornask_check_stop', stop); }
  checkAt(at) { return this.check('vornask_check_at', at); }
  check(entry, text) {
    return this.module.ccall(entry, 'number', ['string'], [text]) === 0 ? null : this.message();
  }

  message() { return this.module.UTF8ToString(this.module._vornask_message()); }
  stop() { if (this.module) this.module._vornask_stop(); }
  key(usage, pressed, repeat) {
    if (!this.module) return;
    if (pressed && this.keysPressed.push(usage) > MachineLink.KEYS_KEPT) this.keysPressed.shift();
    this.module._vornask_key(usage, pressed ? 1 : 0, repeat ? 1 : 0);
  }
  releaseKeys() { if (this.module) this.module._vornask_release_keys(); }
  setOutputSize(width, height) { if (this.module) this.module._vornask_set_output_size(width, height); }
  draw() { if (this.module) this.module._vornask_draw(); }
  machineTime() { return this.module ? this.module._vornask_machine_time() : 0; }
  samplesPlayed() { return this.module ? this.module._vornask_samples_played() : 0; }
  framesMade() { return this.module ? this.module._vornask_frames_made() : 0; }
  picturesShown() { return this.module ? this.module._vornask_pictures_shown() : 0; }
  checkpointBytes() { return this.module ? this.module._vornask_checkpoint_bytes() : 0; }

  // The moment that names the frame on display, as the recorder writes moments: seconds with at
  // most three decimals ("12.345", "12.5", "12"); null before the first frame.
  frameMoment() {
    const ms = this.module ? this.module._vornask_frame_moment_ms() : -1;
    return ms < 0 ? null : (ms / 1000).toFixed(3).replace(/\.?0+$/, '');
  }

  // {width, height, rgba} of the frame on display at its own dot size, null before the first.
  frame() {
    if (!this.module) return null;
    const pointer = this.module._vornask_frame(this.sizeBuffer);
    if (!pointer) return null;
    const width = this.module.HEAP32[this.sizeBuffer >> 2];
    const height = this.module.HEAP32[(this.sizeBuffer >> 2) + 1];
    return { width, height, rgba: this.module.HEAPU8.slice(pointer, pointer + width * height * 4) };
  }

  // The frame on display as a PNG: the picture as shown at 4:3, or `raw`, the indexed PNG at its
  // own dots; {bytes}, or {error} saying why there is none.
  screenshot(raw) {
    const path = PAGE_SCREENSHOT_PATH;
    // Called directly: ccall, while the run sleeps, would take the call for the run's own.
    if (!this.module._vornask_screenshot(raw ? 1 : 0)) return { error: this.message() };
    const bytes = this.module.FS.readFile(path);
    this.module.FS.unlink(path);
    return { bytes };
  }
}
