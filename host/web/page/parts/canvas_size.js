// SPDX-License-Identifier: GPL-2.0-or-later
// The canvas's size in device pixels, for the machine to scale its frame to, kept up to date
// as the page's layout changes.

class CanvasSize {
  constructor(canvas, machine) {
    this.canvas = canvas;
    this.machine = machine;
    this.width = 0;
    this.height = 0;
    this.exact = false;  // the size is the observer's device pixels, not a rounded guess
  }

  // Watches the canvas's box from now on.
  observe() {
    if (window.ResizeObserver) {
      const observer = new ResizeObserver((entries) => this.measure(entries[0]));
      try {
        observer.observe(this.canvas, { box: 'device-pixel-content-box' });
      } catch (error) {
        observer.observe(this.canvas);
      }
    } else {
      window.addEventListener('resize', () => this.measure(null));
    }
  }

  // From an observer's entry, or from the layout when there is none. The layout's size times
  // the pixel ratio may round to a pixel more or less than the box has: an exact size stays.
  measure(entry) {
    let width;
    let height;
    if (entry && entry.devicePixelContentBoxSize) {
      width = entry.devicePixelContentBoxSize[0].inlineSize;
      height = entry.devicePixelContentBoxSize[0].blockSize;
      this.exact = true;
    } else if (this.exact) {
      return;
    } else {
      const box = this.canvas.getBoundingClientRect();
      width = Math.round(box.width * devicePixelRatio);
      height = Math.round(box.height * devicePixelRatio);
    }
    if (width === this.width && height === this.height) return;
    this.width = width;
    this.height = height;
    this.machine.setOutputSize(width, height);
  }
}
