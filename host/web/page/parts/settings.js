// SPDX-License-Identifier: GPL-2.0-or-later
// The settings kept between visits, the mute and the volume, in the browser's local storage;
// where that is not allowed (a private window, some pages from disk) they last for the visit.

class Settings {
  static KEY = 'vornask-settings';

  constructor(storage) {
    this.storage = storage;
    this.values = { muted: false, volume: 1 };
    try {
      const kept = JSON.parse(storage.getItem(Settings.KEY) || '{}');
      if (typeof kept.muted === 'boolean') this.values.muted = kept.muted;
      if (Number.isFinite(kept.volume)) this.values.volume = Math.min(1, Math.max(0, kept.volume));
    } catch (error) { /* nothing kept, or not readable: the defaults */ }
  }

  get muted() { return this.values.muted; }
  get volume() { return this.values.volume; }

  set(changes) {
    Object.assign(this.values, changes);
    try {
      this.storage.setItem(Settings.KEY, JSON.stringify(this.values));
    } catch (error) { /* not kept: the visit has them all the same */ }
  }
}

// The storage of the page, or none where the browser refuses it.
function pageStorage() {
  try {
    return window.localStorage;
  } catch (error) {
    return { getItem: () => null, setItem: () => {} };
  }
}
