// SPDX-License-Identifier: GPL-2.0-or-later
// The runs of the program: the first one from the start button, a restart at any moment, anew
// for another NFO; the pauses, the user's and the hidden page's; the page's state, the controls
// that state allows, the title, and what the page says when a run ends.

const NFO_PATH = PAGE_DOS_FOLDER + '/VORNASK.NFO';

// A press on the picture that begins this soon after the press on Start ended belongs to it: the
// second tap of a double tap, or a press made in the same motion, is not a key for the PC.
const START_PRESS_MS = 500;

// Said when a key or a tap comes while the run is paused.
const PAUSED_KEYS_TEXT = 'Paused: keys and taps do not go to the program until it goes on.';

// Exit codes the program has, in words; 0 goes without a word.
const EXIT_CODE_WORDS = { 255: 'it stopped with Ctrl-Break' };

function exitCodeWords(code) {
  if (code === 0) return '';
  return EXIT_CODE_WORDS[code] || `it stopped with exit code ${code}`;
}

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
    this.startPressEnded = -Infinity;  // when the press on Start ended, on the page's clock
    this.soundMissing = false;  // Start found no sound output
    this.part = null;  // the part of the program playing, when the session says
    this.loaded = null;  // the machine's loading, once begun
    this.runCount = 0;
    this.onState = () => {};  // told of each state the page goes into
  }

  // Loads the machine, checks the query against it and says what is wrong with the link; the
  // start button works from now on.
  load(hooks) {
    this.showControls();
    this.sayProblems();
    this.loaded = this.machine.load(hooks).then(() => {
      this.machine.fileSystem.mkdir(PAGE_DOS_FOLDER);
      this.checkQuery();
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

  // keys=, stop= and at= as the machine takes them: refused ones are left out of the run.
  checkQuery() {
    const { options, machine } = this;
    const before = options.problems.length;
    if (options.keys !== '') {
      const problem = machine.checkKeys(options.keys);
      if (problem !== null) refuseOption(options, 'keys', `keys=${options.keys}: ${problem}`);
    }
    if (options.stop !== null) {
      const problem = machine.checkStop(options.stop);
      if (problem !== null) refuseOption(options, 'stop', `stop=${options.stop}: ${problem}`);
    }
    if (options.at !== null) {
      const problem = machine.checkAt(options.at);
      if (problem !== null) refuseOption(options, 'at', `at=${options.at}: ${problem}`);
    }
    if (options.problems.length !== before) this.sayProblems();
  }

  sayProblems() {
    const problems = this.options.problems;
    if (problems.length === 0) return;
    const left = problems.map((problem) => problem.name).filter((name, i, all) =>
      all.indexOf(name) === i);
    this.view.say(`${problems.map((problem) => problem.text).join('. ')}. Start runs without ` +
                  `${left.length > 1 ? 'them' : 'it'}.`);
  }

  setState(state) {
    this.state = state;
    this.view.body.dataset.state = state;
    this.onState(state);
    this.showControls();
    this.showTitle();
  }

  // The part playing, as the session tells it (null: not known).
  setPart(part) {
    if (part === this.part) return;
    this.part = part;
    this.showTitle();
  }

  showTitle() {
    const doing = { paused: this.part ? `${this.part}, paused` : 'paused', stopped: 'stopped',
                    ended: 'ended', failed: 'failed' };
    const what = this.state === 'running' ? this.part || 'running' : doing[this.state];
    this.view.setTitle(what ? `VORNASK – ${what}` : 'VORNASK');
  }

  // Whether a key for the PC goes to it now: a run takes keys only while it goes on.
  get takesKeys() { return this.active && !this.clock.paused; }

  // Every control is enabled only where it does something in the state the page is in.
  showControls() {
    const { view, options } = this;
    const running = this.active;
    view.pause.disabled = !running;
    view.restart.disabled = !running;
    const picture = ['running', 'paused', 'stopped', 'ended'].includes(this.state) ||
                    (this.state === 'failed' && this.startClicked);
    view.screenshot.disabled = !picture;
    view.rawScreenshot.disabled = !picture;
    const silent = options.fast || this.soundMissing;
    view.mute.disabled = silent;
    view.volume.disabled = silent;
    for (const button of view.keysRow.querySelectorAll('button[data-key]'))
      button.disabled = !this.takesKeys;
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
    // Keys go to the new run at once, whichever button asked for it.
    view.canvas.focus({ preventScroll: true });
    this.prepareFolder();
    // The first run opens at at= paused, on the frame of that moment; a restart is from power-on.
    const at = this.runCount++ === 0 ? (options.at ?? null) : null;
    if (at !== null) {
      this.userPaused = true;
      this.setPaused(true);
    }
    this.setState(this.clock.paused ? 'paused' : 'running');
    const code = await this.machine.run({ keys: options.keys, stop: options.stop, at,
                                          fast: options.fast, width: this.canvasSize.width,
                                          height: this.canvasSize.height });
    this.active = false;
    // The last frame the machine made stays on the picture, drawn now if no refresh drew it.
    this.machine.draw();
    const message = this.machine.message();
    if (this.restartWanted) {
      this.startRun();
      return;
    }
    this.showEnd(code, message);
  }

  showEnd(code, message) {
    const { view, options } = this;
    view.exitCode.textContent = '';
    if (code >= 0) {
      this.exitCode = code;
      view.ending.textContent = 'The program has ended.';
      const words = exitCodeWords(code);
      if (words) view.exitCode.textContent = `(${words})`;
      this.setState('ended');
    } else if (code === PAGE_RUN_STOPPED) {
      view.ending.textContent = `Stopped at ${options.stop} s of machine time, as stop= asked.`;
      this.setState('stopped');
    } else {
      view.ending.textContent = code === PAGE_RUN_CRASHED
        ? `The program crashed the machine: ${message}.` : `The run failed: ${message}.`;
      this.setState('failed');
    }
    view.ended.hidden = false;
  }

  // Starts the run anew from power-on: a run on now is stopped first, and a pause of the user's
  // ends, since a new run is what the user asked for.
  restart() {
    this.userPaused = false;
    if (this.active) {
      this.restartWanted = true;
      this.machine.stop();
      if (!this.hidden) this.setPaused(false);  // a hidden page's run restarts when seen again
    } else if (this.startClicked && this.machine.loaded) {
      this.startRun();
    }
  }

  // What the start button does. A click while the machine still loads starts the run as soon
  // as it is there.
  async start() {
    if (this.startClicked || (this.state !== 'ready' && this.state !== 'loading')) return;
    this.startClicked = true;
    this.startPressEnded = performance.now();
    performance.mark('vornask-start');
    this.view.start.disabled = true;
    // The sound is opened inside the click; the machine is ready by then, or nearly.
    const opened = this.options.fast ? Promise.resolve(false) : this.sound.open().catch(() => false);
    try {
      await this.loaded;
    } catch (error) {
      return;  // said on the page
    }
    if (!(await opened) && !this.options.fast) {
      this.soundMissing = true;
      this.view.say('No sound output: the program runs silently.');
    }
    this.startRun();
  }

  // Whether a press on the picture at `time` (the page's clock) may be a key: not while it is
  // part of pressing Start.
  pressIsKey(time) {
    return this.takesKeys && time - this.startPressEnded >= START_PRESS_MS;
  }

  setPaused(paused) {
    if (paused) this.clock.pause();
    else this.clock.resume();
    this.view.pause.textContent = paused ? 'Resume' : 'Pause';
    this.view.pause.setAttribute('aria-pressed', String(paused));
    if (this.active) this.setState(paused ? 'paused' : 'running');
    else this.showControls();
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
