// SPDX-License-Identifier: GPL-2.0-or-later
// Paces the machine against the display and puts its frames on the canvas: the pacer's waits end
// at a refresh, where the clock is read at the refresh's own time, so that the machine runs up to
// it and puts on the canvas the newest frame whose time has come; a change between the pacer's
// waits is drawn at the page's next refresh.

class Presenter {
  // Unpaced, the picture races by: a few draws a second show it going without taking the time
  // the machine runs in.
  static FAST_DRAW_INTERVAL_MS = 100;

  constructor({ canvas, machine, clock, fast, nextTurn }) {
    this.canvas = canvas;
    this.context2d = canvas.getContext('2d', { alpha: false });
    this.machine = machine;
    this.clock = clock;
    this.fast = fast;
    this.nextTurn = nextTurn;
    this.drawPending = false;
    this.firstFrameShown = false;
    this.wakeWait = null;  // ends the machine's wait now, while it waits
  }

  // Ends the machine's wait, for a move the page asked for.
  wake() {
    if (this.wakeWait) this.wakeWait();
  }

  // The machine's scaled frame, rows firstRow to endRow, from its memory at `pointer`.
  present(pointer, width, height, firstRow, endRow) {
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    const bytes = new Uint8ClampedArray(this.machine.heapU8.buffer, pointer, width * height * 4);
    this.context2d.putImageData(new ImageData(bytes, width, height), 0, 0, 0, firstRow, width,
                                endRow - firstRow);
    if (!this.firstFrameShown) {
      this.firstFrameShown = true;
      performance.mark('vornask-first-frame');
    }
  }

  // A move to a moment before the first frame: nothing is on display yet.
  clear() {
    this.context2d.fillStyle = '#000';
    this.context2d.fillRect(0, 0, this.canvas.width, this.canvas.height);
  }

  // The machine's frames come at the display's own rate, about 70 a second; the canvas takes
  // the newest at the page's next refresh after a change, and nothing while the picture stands
  // still.
  pictureChanged() {
    if (this.drawPending) return;
    this.drawPending = true;
    const draw = () => {
      this.drawPending = false;
      this.machine.draw();
    };
    if (this.fast) setTimeout(() => requestAnimationFrame(draw), Presenter.FAST_DRAW_INTERVAL_MS);
    else requestAnimationFrame(draw);
  }

  // Resolves after about `seconds` (0: the next turn of the event loop), and not before the
  // page runs again unless wake() ends it sooner: with PAGE_WAIT_PAUSED_MEANWHILE when the page
  // was paused meanwhile, PAGE_WAIT_WOKEN_WHILE_PAUSED when woken while still paused.
  wait(seconds) {
    const clock = this.clock;
    clock.refreshAt = null;
    const count = clock.pauseCount;
    return new Promise((resolve) => {
      let settled = false;
      const settle = (code) => {
        if (settled) return;
        settled = true;
        this.wakeWait = null;
        resolve(code);
      };
      const done = () => {
        if (clock.paused) clock.whenRunning(() => settle(PAGE_WAIT_PAUSED_MEANWHILE));
        else settle(clock.pauseCount !== count ? PAGE_WAIT_PAUSED_MEANWHILE : PAGE_WAIT_RAN);
      };
      // A move asked for: the machine carries it out now, paused or not.
      this.wakeWait = () => {
        if (clock.paused) settle(PAGE_WAIT_WOKEN_WHILE_PAUSED);
        else settle(clock.pauseCount !== count ? PAGE_WAIT_PAUSED_MEANWHILE : PAGE_WAIT_RAN);
      };
      if (seconds <= 0) {
        this.nextTurn(done);
        return;
      }
      // Paced, the machine wakes only at the display's refreshes, the turn the page draws in
      // anyway: at the first one that leaves less than half a refresh to the time waited for.
      const until = performance.now() + seconds * 1000;
      let previous = null;
      const refresh = (now) => {
        if (settled) return;  // woken meanwhile
        const interval = previous === null ? 0 : now - previous;
        previous = now;
        if (clock.paused) {
          done();  // read when the page runs again, at its own moment
        } else if (performance.now() + interval / 2 >= until) {
          clock.refreshAt = now;
          done();
        } else {
          requestAnimationFrame(refresh);
        }
      };
      requestAnimationFrame(refresh);
    });
  }
}
