// SPDX-License-Identifier: GPL-2.0-or-later
// The seek bar under the picture: the run's parts as far as it has got, the machine time, and a
// slider to drag or tap to a moment. It is a control in the tab order, and its keys move it
// (arrows 5 s, Page Up and Page Down 30 s, Home and End, comma and period a frame); none of
// them reaches the PC, whose keys come only from the picture.

const RUN_PART_LABELS = { credit: 'credit', intro: 'intro', nfo: 'NFO', greetings: 'greetings',
                          end: 'end' };

// 83.45 s as "1:23.45".
function formatMachineTime(seconds) {
  const hundredths = Math.max(0, Math.floor(seconds * 100 + 1e-6));
  const minutes = Math.floor(hundredths / 6000);
  const rest = (hundredths % 6000) / 100;
  return `${minutes}:${rest.toFixed(2).padStart(5, '0')}`;
}

// Fills the page's seek row: the bar with the parts' marks over it, the moment, and the buttons
// beside it (moment_buttons.js); returns them by role. The row shows while a run goes on.
function buildSeekRow(row) {
  row.innerHTML = `
    <div id="seek-track">
      <div id="seek-parts" aria-hidden="true"></div>
      <input id="seek-bar" type="range" min="0" max="0.01" step="any" value="0" disabled
             aria-label="Moment of the run: arrows move 5 s, comma and period a frame">
    </div>
    <div id="moment-row" role="group" aria-label="Moving through the run">
      <span id="seek-time">0:00.00 / 0:00.00</span>
      <button id="back-seconds" type="button" disabled aria-label="5 s back">&minus;5 s</button>
      <button id="frame-back" type="button" disabled aria-label="A frame back">&#9664;|</button>
      <button id="rewind" type="button" disabled aria-pressed="false"
              aria-label="Rewind, while held">&#9194;</button>
      <button id="frame-on" type="button" disabled aria-label="A frame on">|&#9654;</button>
      <button id="on-seconds" type="button" disabled aria-label="5 s on">+5 s</button>
      <button id="link-moment" type="button" disabled>Link to this moment</button>
    </div>`;
  const element = (id) => row.querySelector(`#${id}`);
  return {
    row,
    seekBar: element('seek-bar'), seekTime: element('seek-time'), seekParts: element('seek-parts'),
    backSeconds: element('back-seconds'), frameBack: element('frame-back'),
    rewind: element('rewind'), frameOn: element('frame-on'), onSeconds: element('on-seconds'),
    linkMoment: element('link-moment'),
  };
}

class SeekBar {
  // While the run plays, the bar follows it this often; a move shows at once.
  static FOLLOW_INTERVAL_MS = 1000;
  static KEY_STEP_SECONDS = 5;
  static PAGE_STEP_SECONDS = 30;

  // `view`: the page's, for its message line; `row`: buildSeekRow's elements.
  constructor({ view, row, machine, runs }) {
    this.view = view;
    this.row = row;
    this.machine = machine;
    this.runs = runs;
    this.waiters = [];  // the seeks' promises, resolved when the moment's frame is shown
    this.dragging = false;
    this.wanted = null;  // a moment dragged to while a seek was under way
    this.inFlight = false;
    this.shown = { value: 0, max: 0, text: '', parts: [], moving: false };
    this.partsKey = '';
  }

  connect() {
    const bar = this.row.seekBar;
    bar.addEventListener('input', () => this.dragTo(Number(bar.value)));
    bar.addEventListener('pointerdown', () => { this.dragging = true; });
    const letGo = () => { this.dragging = false; };
    bar.addEventListener('pointerup', letGo);
    bar.addEventListener('pointercancel', letGo);
    bar.addEventListener('change', letGo);
    bar.addEventListener('keydown', (event) => this.onKey(event));
    setInterval(() => { if (this.runs.active) this.update(); }, SeekBar.FOLLOW_INTERVAL_MS);
  }

  // Goes to `seconds`; resolves once that moment's frame is on the canvas.
  seekTo(seconds) {
    if (!this.runs.active) return Promise.reject(new Error('no run to move through'));
    const promise = new Promise((resolve) => this.waiters.push(resolve));
    this.machine.seek(Math.max(0, seconds));
    this.update();
    return promise;
  }

  // A frame back or on; resolves as seekTo does.
  stepFrame(forward) {
    if (!this.runs.active) return Promise.reject(new Error('no run to move through'));
    const promise = new Promise((resolve) => this.waiters.push(resolve));
    this.machine.stepFrame(forward);
    return promise;
  }

  // From the machine: the frame of the move asked for is on the canvas.
  moveDone() {
    const timeline = this.machine.timeline();
    this.update(timeline);
    if (timeline.moving) return;  // a later move is under way: its frame is the one waited for
    const waiters = this.waiters;
    this.waiters = [];
    for (const resolve of waiters) resolve(timeline.now);
  }

  // Dragging goes to each moment it passes, one seek at a time.
  dragTo(seconds) {
    if (this.inFlight) {
      this.wanted = seconds;
      return;
    }
    this.inFlight = true;
    // After the machine's call back has returned: a move is asked for between its turns.
    this.seekTo(seconds).catch(() => {}).finally(() => {
      this.inFlight = false;
      const next = this.wanted;
      this.wanted = null;
      if (next !== null) setTimeout(() => this.dragTo(next), 0);
    });
  }

  onKey(event) {
    const timeline = this.machine.timeline();
    if (!timeline || !this.runs.active) return;
    const step = { ArrowLeft: -SeekBar.KEY_STEP_SECONDS, ArrowDown: -SeekBar.KEY_STEP_SECONDS,
                   ArrowRight: SeekBar.KEY_STEP_SECONDS, ArrowUp: SeekBar.KEY_STEP_SECONDS,
                   PageDown: -SeekBar.PAGE_STEP_SECONDS,
                   PageUp: SeekBar.PAGE_STEP_SECONDS }[event.key];
    if (step !== undefined) {
      this.seekTo(Math.min(timeline.furthest, Math.max(0, timeline.now + step))).catch(() => {});
    } else if (event.key === 'Home') {
      this.seekTo(0).catch(() => {});
    } else if (event.key === 'End') {
      this.seekTo(timeline.furthest).catch(() => {});
    } else if (event.key === ',' || event.key === '.') {
      this.stepFrame(event.key === '.').catch(() => {});
    } else {
      return;
    }
    event.preventDefault();
  }

  // Brings the bar up to the machine's timeline.
  update(timeline = this.machine.timeline()) {
    if (!timeline) return;
    const bar = this.row.seekBar;
    const max = Math.max(timeline.furthest, 0.01);
    const part = [...timeline.parts].reverse().find((entry) => entry.start <= timeline.now + 1e-9);
    const partLabel = part ? RUN_PART_LABELS[part.part] : '';
    this.runs.setPart(partLabel || null);  // the page's title names it
    const text = `${formatMachineTime(timeline.now)} / ${formatMachineTime(timeline.furthest)}` +
                 (partLabel ? ` · ${partLabel}` : '');
    if (bar.max !== String(max)) bar.max = String(max);
    if (!this.dragging) bar.value = String(timeline.now);
    bar.setAttribute('aria-valuetext', `${formatMachineTime(timeline.now)}, ${partLabel}`);
    if (this.row.seekTime.textContent !== text) this.row.seekTime.textContent = text;
    this.showParts(timeline.parts, max);
    this.shown = { value: timeline.now, max, text, moving: timeline.moving,
                   rewinding: timeline.rewinding,
                   parts: timeline.parts.map((entry) => ({ ...entry })) };
  }

  // One mark a part, as wide as the part has lasted so far.
  showParts(parts, max) {
    const key = `${max.toFixed(1)}|${parts.map((entry) => entry.start).join(',')}`;
    if (key === this.partsKey) return;
    this.partsKey = key;
    const track = this.row.seekParts;
    track.replaceChildren();
    parts.forEach((entry, index) => {
      const end = index + 1 < parts.length ? parts[index + 1].start : max;
      const mark = document.createElement('span');
      mark.className = `run-part run-part-${entry.part}`;
      mark.style.left = `${(entry.start / max) * 100}%`;
      mark.style.width = `${(Math.max(0, end - entry.start) / max) * 100}%`;
      mark.textContent = RUN_PART_LABELS[entry.part];
      mark.title = `${RUN_PART_LABELS[entry.part]} from ${formatMachineTime(entry.start)}`;
      track.appendChild(mark);
    });
  }

  // The moment on display as a link that opens the page there, with the same keys before it.
  link() {
    const moment = this.machine.moment();
    if (!moment) return null;
    // ':' and ',' read the same unescaped and keep the keys legible; '+' must stay escaped.
    const escape = (text) => encodeURIComponent(text).replace(/%3A/g, ':').replace(/%2C/g, ',');
    const query = [];
    if (moment.keys) query.push(`keys=${escape(moment.keys)}`);
    query.push(`at=${moment.at}`);
    if (!this.runs.options.nfo) query.push('nfo=none');
    return `${location.href.split(/[?#]/)[0]}?${query.join('&')}`;
  }
}
