// SPDX-License-Identifier: GPL-2.0-or-later
// The keys: they go to the PC only while the picture has focus and the run goes on, Tab always
// moves focus, and the browser keeps its own shortcuts. Every key is let go when the picture loses
// focus; a key pressed while the run is paused stays the page's.

// Keys that the browser keeps for itself, whatever has focus: reload, zoom, find and search,
// tabs and windows, fullscreen, developer tools, history, bookmarks, its menus, and everything
// with Cmd.
const BROWSER_KEYS = new Set(['Tab', 'F5', 'F6', 'F11', 'F12']);
const BROWSER_CTRL_KEYS = new Set([
  'KeyR', 'KeyF', 'KeyG', 'KeyT', 'KeyN', 'KeyW', 'KeyL', 'KeyP', 'KeyS', 'KeyO', 'KeyH', 'KeyJ',
  'KeyD', 'KeyU', 'KeyQ', 'KeyE', 'KeyK', 'KeyY', 'Equal', 'Minus', 'Digit0', 'NumpadAdd',
  'NumpadSubtract', 'Numpad0', 'PageUp', 'PageDown', 'Tab', 'F4', 'F5', 'Digit1', 'Digit2',
  'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9',
]);
const BROWSER_CTRL_SHIFT_KEYS = new Set([
  'KeyI', 'KeyJ', 'KeyC', 'KeyM', 'KeyB', 'KeyN', 'KeyT', 'KeyW', 'KeyQ', 'KeyO', 'KeyA',
  'KeyR', 'Delete',
]);
const BROWSER_ALT_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'Home', 'F4', 'KeyD', 'KeyE',
                                  'KeyF']);

function isBrowserKey(event) {
  if (event.metaKey || BROWSER_KEYS.has(event.code)) return true;
  if (event.ctrlKey && BROWSER_CTRL_KEYS.has(event.code)) return true;
  if (event.ctrlKey && event.shiftKey && BROWSER_CTRL_SHIFT_KEYS.has(event.code)) return true;
  return Boolean(event.altKey) && BROWSER_ALT_KEYS.has(event.code);
}

function connectKeyboard({ view, runs, machine, touchScreen }) {
  const picture = view.canvas;
  const swallowed = new Set();  // the page's own keys down, whose release the PC must not see
  const down = new Set();  // keys the PC saw go down and not yet up
  function onKey(event) {
    if (isBrowserKey(event) || !runs.active || !machine.loaded) return;
    const pressed = event.type === 'keydown';
    // A key that went down elsewhere (on Start, which gave the picture focus) is not the PC's:
    // neither its repeats nor its release.
    if (pressed ? event.repeat && !down.has(event.code) : !down.has(event.code) &&
                                                           !swallowed.has(event.code)) {
      event.preventDefault();
      return;
    }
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
    if (pressed && !runs.takesKeys) {
      // The paused run would take it when it goes on, as a key pressed then.
      view.say(PAUSED_KEYS_TEXT);
      return;
    }
    if (pressed) down.add(event.code);
    else down.delete(event.code);
    machine.key(usage, pressed, event.repeat);
  }
  picture.addEventListener('keydown', onKey);
  picture.addEventListener('keyup', onKey);

  function releaseKeys() {
    swallowed.clear();
    down.clear();
    if (runs.active) machine.releaseKeys();
  }
  // A touch screen has no Tab to speak of.
  const showFocus = (focused) => {
    view.body.classList.toggle('keys-to-pc', focused);
    if (touchScreen) {
      view.focusSign.textContent = focused ? 'A tap on the picture is a press of Space.'
        : 'Tap the picture for your taps to go to the program.';
    } else {
      view.focusSign.textContent = focused
        ? 'Your keys go to the program. Tab moves on to the controls.'
        : 'Click the picture for your keys to go to the program.';
    }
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
