// SPDX-License-Identifier: GPL-2.0-or-later
// The runs of the program: the first one from the start button, again after the end, anew for a
// new NFO; the page's state, and what the page says when a run ends.

// What a run returns besides an exit code (0-255).
const RUN_STOPPED = -1;
const BAD_KEYS = -2;
const MACHINE_CRASHED = -3;

const DOS_FOLDER = '/vornask';
const NFO_PATH = DOS_FOLDER + '/VORNASK.NFO';
const BUILT_IN_NFO = '/builtin/VORNASK.NFO';

class Runs {
  constructor({ view, options, machine, sound, clock, canvasSize }) {
    this.view = view;
    this.options = options;
    this.machine = machine;
    this.sound = sound;
    this.clock = clock;
    this.canvasSize = canvasSize;
    this.state = 'loading';
    this.exitCode = null;
    this.active = false;
    this.restartWanted = false;
    this.userPaused = false;
    this.nfo = null;  // the user's own file: {name, bytes}
    this.startClicked = false;
    this.loaded = null;  // the machine's loading, once begun
  }

  // Loads the machine; the start button works from now on.
  load(hooks) {
    this.loaded = this.machine.load(hooks).then(() => {
      this.machine.fileSystem.mkdir(DOS_FOLDER);
      this.setState('ready');
      this.canvasSize.measure(null);
    }).catch((error) => {
      this.setState('failed');
      this.view.say(`The machine could not be loaded: ${error.message || error}`);
      throw error;
    });
    this.loaded.catch(() => {});  // said on the page
  }

  setState(state) {
    this.state = state;
    this.view.body.dataset.state = state;
  }

  // Lays out the program's folder: the user's NFO, the built-in one, or none.
  prepareFolder() {
    const FS = this.machine.fileSystem;
    try { FS.unlink(NFO_PATH); } catch (error) { /* not there */ }
    if (this.nfo) FS.writeFile(NFO_PATH, this.nfo.bytes);
    else if (this.options.nfo) FS.writeFile(NFO_PATH, FS.readFile(BUILT_IN_NFO));
  }

  async startRun() {
    if (this.active) return;
    const { view, options } = this;
    this.active = true;
    this.exitCode = null;
    this.restartWanted = false;
    view.ended.hidden = true;
    view.start.hidden = true;
    this.prepareFolder();
    this.setState(this.clock.paused ? 'paused' : 'running');
    for (const button of [view.pause, view.mute, view.screenshot]) button.disabled = false;
    view.mute.disabled = options.fast || this.sound.send === null;
    const code = await this.machine.run({ keys: options.keys, stop: options.stop,
                                          fast: options.fast, width: this.canvasSize.width,
                                          height: this.canvasSize.height });
    this.active = false;
    const message = this.machine.message();
    if (this.restartWanted) {
      this.startRun();
      return;
    }
    if (code >= 0) {
      this.exitCode = code;
      this.setState('ended');
      view.ending.textContent = `The program ended with exit code ${code}.`;
      view.ended.hidden = false;
    } else if (code === RUN_STOPPED) {
      this.setState('stopped');
      view.ending.textContent = `Stopped at ${options.stop} s of machine time (stop=${options.stop}).`;
      view.ended.hidden = false;
    } else {
      this.setState('failed');
      view.say(code === BAD_KEYS ? `keys=${options.keys}: ${message}`
        : code === MACHINE_CRASHED ? `The program crashed the machine: ${message}`
          : `The run failed (${code}).`);
    }
    view.pause.disabled = true;
  }

  // Starts a run anew (a new NFO); a run on now is stopped first.
  restartRun() {
    if (this.active) {
      this.restartWanted = true;
      this.machine.stop();
      if (this.clock.paused && !this.userPaused) return;  // a hidden page restarts when seen again
      if (this.clock.paused) this.setPaused(false);
    } else if (this.state !== 'ready' && this.state !== 'loading') {
      this.startRun();
    }
  }

  // What the start button does. A click while the machine still loads starts the run as soon
  // as it is there.
  async start() {
    if (this.startClicked || (this.state !== 'ready' && this.state !== 'loading')) return;
    this.startClicked = true;
    performance.mark('vornask-start');
    this.view.start.disabled = true;
    if (this.options.error) {
      this.view.say(this.options.error);
      this.setState('failed');
      return;
    }
    // The sound is opened inside the click; the machine is ready by then, or nearly.
    const opened = this.options.fast ? Promise.resolve(false) : this.sound.open().catch(() => false);
    try {
      await this.loaded;
    } catch (error) {
      return;  // said on the page
    }
    if (!(await opened) && !this.options.fast) this.view.say('No sound output: the intro runs silently.');
    this.startRun();
  }

  setPaused(paused) {
    if (paused) this.clock.pause();
    else this.clock.resume();
    this.view.pause.textContent = paused ? 'Resume' : 'Pause';
    if (this.active) this.setState(paused ? 'paused' : 'running');
  }

  // The user's own NFO, shown from now on: the run on now starts anew.
  async takeNfo(name, bytes) {
    this.nfo = { name, bytes };
    this.view.say(`Showing your ${name} as VORNASK.NFO.`);
    if (!this.startClicked) return;  // shown when the run starts
    await this.loaded;
    this.restartRun();
  }
}
