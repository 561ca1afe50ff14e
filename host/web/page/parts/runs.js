// SPDX-License-Identifier: GPL-2.0-or-later
// The runs of the program: the first one from the start button, a restart at any moment, anew
// for another NFO; the pauses, the user's and the hidden page's; the page's state, and what the
// page says when a run ends.

const NFO_PATH = PAGE_DOS_FOLDER + '/VORNASK.NFO';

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
    this.hidden = false;
    this.nfo = null;  // the user's own file: {name, bytes}
    this.startClicked = false;
    this.loaded = null;  // the machine's loading, once begun
    this.runCount = 0;
    this.onState = () => {};  // told of each state the page goes into
  }

  // Loads the machine; the start button works from now on.
  load(hooks) {
    this.loaded = this.machine.load(hooks).then(() => {
      this.machine.fileSystem.mkdir(PAGE_DOS_FOLDER);
      this.setState('ready');
      this.canvasSize.measure(null);
    }).catch((error) => {
      this.setState('failed');
      this.view.start.hidden = true;
      // A page from disk cannot fetch its .wasm; the self-contained page carries it.
      if (location.protocol === 'file:') {
        this.view.say('This page needs a web server to load its machine. Open vornask.html ' +
                      'instead: it is the same page in one file and works from disk.');
      } else {
        this.view.say(`The machine could not be loaded: ${error.message || error}`);
      }
      throw error;
    });
    this.loaded.catch(() => {});  // said on the page
  }

  setState(state) {
    this.state = state;
    this.view.body.dataset.state = state;
    this.onState(state);
  }

  // Lays out the program's folder: the user's NFO, the built-in one, or none.
  prepareFolder() {
    const FS = this.machine.fileSystem;
    try { FS.unlink(NFO_PATH); } catch (error) { /* not there */ }
    if (this.nfo) FS.writeFile(NFO_PATH, this.nfo.bytes);
    else if (this.options.nfo) FS.writeFile(NFO_PATH, FS.readFile(PAGE_BUILT_IN_NFO));
  }

  async startRun() {
    if (this.active) return;
    const { view, options } = this;
    this.active = true;
    this.exitCode = null;
    this.restartWanted = false;
    view.ended.hidden = true;
    view.startPanel.hidden = true;
    view.canvas.tabIndex = 0;  // out of the tab order while the start screen shows: Start comes first
    this.prepareFolder();
    // The first run opens at at= paused, on the frame of that moment; a restart is from power-on.
    const at = this.runCount++ === 0 ? (options.at ?? null) : null;
    if (at !== null) {
      this.userPaused = true;
      this.setPaused(true);
    }
    this.setState(this.clock.paused ? 'paused' : 'running');
    for (const button of [view.pause, view.restart, view.screenshot]) button.disabled = false;
    view.mute.disabled = options.fast || this.sound.send === null;
    const code = await this.machine.run({ keys: options.keys, stop: options.stop, at,
                                          fast: options.fast, width: this.canvasSize.width,
                                          height: this.canvasSize.height });
    this.active = false;
    const message = this.machine.message();
    if (this.restartWanted) {
      this.startRun();
      return;
    }
    view.pause.disabled = true;
    this.showEnd(code, message);
  }

  showEnd(code, message) {
    const { view, options } = this;
    if (code >= 0) {
      this.exitCode = code;
      this.setState('ended');
      view.ending.textContent = 'The intro has ended.';
      view.exitCode.textContent = `(exit code ${code})`;
      view.ended.hidden = false;
    } else if (code === PAGE_RUN_STOPPED) {
      this.setState('stopped');
      view.ending.textContent = `Stopped at ${options.stop} s of machine time, as stop= asked.`;
      view.exitCode.textContent = '';
      view.ended.hidden = false;
    } else {
      this.setState('failed');
      view.say(code === PAGE_RUN_BAD_KEYS ? `keys=${options.keys}: ${message}`
        : code === PAGE_RUN_BAD_STOP || code === PAGE_RUN_BAD_AT ? message
          : code === PAGE_RUN_CRASHED ? `The intro crashed the machine: ${message}`
            : `The run failed (${code}).`);
    }
  }

  // Starts the run anew from power-on: a run on now is stopped first, and a pause of the user's
  // ends, since a new run is what the user asked for.
  restart() {
    this.userPaused = false;
    if (this.active) {
      this.restartWanted = true;
      this.machine.stop();
      if (!this.hidden) this.setPaused(false);  // a hidden page's run restarts when seen again
    } else if (this.state !== 'ready' && this.state !== 'loading' && this.state !== 'failed') {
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
    this.view.canvas.focus({ preventScroll: true });
  }

  setPaused(paused) {
    if (paused) this.clock.pause();
    else this.clock.resume();
    this.view.pause.textContent = paused ? 'Resume' : 'Pause';
    this.view.pause.setAttribute('aria-pressed', String(paused));
    if (this.active) this.setState(paused ? 'paused' : 'running');
  }

  // The pause button: pauses, or goes on.
  togglePause() {
    this.userPaused = !this.clock.paused;
    this.setPaused(this.userPaused);
  }

  // A hidden page stands still; seen again, it goes on unless the user had paused it.
  pageHidden(hidden) {
    this.hidden = hidden;
    if (hidden) this.setPaused(true);
    else if (!this.userPaused) this.setPaused(false);
  }

  // The user's own NFO (null: the built-in one again), shown from now on: the run on now starts
  // anew.
  async takeNfo(nfo) {
    this.nfo = nfo;
    this.view.builtInNfo.hidden = nfo === null;
    this.view.nfoName.textContent = nfo === null ? '' : `Your NFO: ${nfo.name}`;
    if (!this.startClicked) return;  // shown when the run starts
    await this.loaded;
    this.restart();
  }
}
