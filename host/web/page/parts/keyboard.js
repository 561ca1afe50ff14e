// SPDX-License-Identifier: GPL-2.0-or-later
// The keys: they go to the PC only while the picture has focus, Tab always moves focus, and the
// browser keeps its own shortcuts. Every key is let go when the picture loses focus.

// Keys that the browser keeps for itself, whatever has focus: reload, zoom, find, tabs and
// windows, fullscreen, developer tools, history, and everything with Cmd.
const BROWSER_KEYS = new Set(['Tab', 'F5', 'F11', 'F12']);
const BROWSER_CTRL_KEYS = new Set([
  'KeyR', 'KeyF', 'KeyG', 'KeyT', 'KeyN', 'KeyW', 'KeyL', 'KeyP', 'KeyS', 'KeyO', 'KeyH', 'KeyJ',
  'KeyD', 'KeyU', 'KeyQ', 'Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0',
  'PageUp', 'PageDown', 'F4', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6',
  'Digit7', 'Digit8', 'Digit9',
]);
const BROWSER_CTRL_SHIFT_KEYS = new Set(['KeyI', 'KeyJ', 'KeyC', 'KeyM', 'KeyB', 'Delete']);
const BROWSER_ALT_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'Home', 'F4', 'KeyD']);

function isBrowserKey(event) {
  if (event.metaKey || BROWSER_KEYS.has(event.code)) return true;
  if (event.ctrlKey && BROWSER_CTRL_KEYS.has(event.code)) return true;
  if (event.ctrlKey && event.shiftKey && BROWSER_CTRL_SHIFT_KEYS.has(event.code)) return true;
  return Boolean(event.altKey) && BROWSER_ALT_KEYS.has(event.code);
}

function connectKeyboard({ view, runs, machine }) {
  const picture = view.canvas;
  const swallowed = new Set();  // the page's own keys down, whose release the PC must not see
  function onKey(event) {
    if (isBrowserKey(event) || !runs.active || !machine.loaded) return;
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
  picture.addEventListener('keydown', onKey);
  picture.addEventListener('keyup', onKey);

  function releaseKeys() {
    swallowed.clear();
    if (runs.active) machine.releaseKeys();
  }
  const showFocus = (focused) => {
    view.body.classList.toggle('keys-to-pc', focused);
    view.focusSign.textContent = focused
      ? 'Your keys go to the intro. Tab moves on to the controls.'
      : 'Click or tap the picture for your keys to go to the intro.';
  };
  showFocus(false);
  picture.addEventListener('focus', () => showFocus(true));
  picture.addEventListener('blur', () => {
    showFocus(false);
    releaseKeys();
  });
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseKeys();
    runs.pageHidden(document.hidden);
  });
}
