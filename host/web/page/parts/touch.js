// SPDX-License-Identifier: GPL-2.0-or-later
// Touch and the on-screen keys: a tap on the picture is a press of Space for the PC, so that a
// phone can go through the whole intro; a row of keys (Space, Enter, Esc, Ctrl-Break) shows on
// touch screens and opens with the Keys button elsewhere. A tap that is part of pressing Start,
// or one while the run is paused, is no key.

// Whether the page is on a touch screen, for what it shows and says.
function isTouchScreen() {
  return matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

// What each on-screen key presses, in order, to be let go in the reverse order.
const ON_SCREEN_KEYS = {
  Space: ['Space'], Enter: ['Enter'], Escape: ['Escape'], Break: ['ControlLeft', 'Pause'],
};

// Presses the keys and lets them go, as a quick tap on them.
function tapKeys(machine, codes) {
  for (const code of codes) machine.key(KEY_USAGES[code], true, false);
  for (const code of [...codes].reverse()) machine.key(KEY_USAGES[code], false, false);
}

function connectTouch({ view, runs, machine }) {
  const picture = view.canvas;
  let held = null;  // the pointer whose touch holds Space down
  picture.addEventListener('pointerdown', (event) => {
    picture.focus({ preventScroll: true });
    if (event.pointerType === 'mouse' || held !== null) return;
    event.preventDefault();
    if (!runs.pressIsKey(performance.now())) {
      if (runs.active && !runs.takesKeys) view.say(PAUSED_KEYS_TEXT);
      return;
    }
    held = event.pointerId;
    machine.key(KEY_USAGES.Space, true, false);
  });
  const lift = (event) => {
    if (event.pointerId !== held) return;
    held = null;
    machine.key(KEY_USAGES.Space, false, false);
  };
  picture.addEventListener('pointerup', lift);
  picture.addEventListener('pointercancel', lift);

  const showKeys = (shown) => {
    view.keysRow.hidden = !shown;
    view.showKeys.setAttribute('aria-pressed', String(shown));
  };
  showKeys(isTouchScreen());
  view.showKeys.addEventListener('click', () => showKeys(view.keysRow.hidden));
  for (const button of view.keysRow.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      if (runs.takesKeys) tapKeys(machine, ON_SCREEN_KEYS[button.dataset.key]);
    });
  }
}
