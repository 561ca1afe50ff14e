// SPDX-License-Identifier: GPL-2.0-or-later
// The keys: passed on to the machine during a run, Alt+Enter for fullscreen, and every key let
// go when the page loses focus or is hidden.

function connectKeyboard({ view, runs, machine }) {
  const swallowed = new Set();  // the page's own keys down, whose release the machine must not see
  function onKey(event) {
    if (!runs.active || !machine.loaded) return;
    const pressed = event.type === 'keydown';
    if (pressed && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      swallowed.add(event.code);
      if (!event.repeat) toggleFullscreen(view);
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
    machine.key(usage, pressed, event.repeat);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  function releaseKeys() {
    swallowed.clear();
    if (runs.active) machine.releaseKeys();
  }
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseKeys();
      runs.setPaused(true);
    } else if (!runs.userPaused) {
      runs.setPaused(false);
    }
  });
}
