// SPDX-License-Identifier: GPL-2.0-or-later
// The buttons beside the seek bar: a frame and 5 s back and on while paused, Rewind to hold (the
// run backwards, silent, until let go), and the link to this moment, copied for the viewer.

const STEP_BUTTON_SECONDS = 5;

// Copies `text`; where the browser refuses, the page shows it to be copied by hand.
async function copyText(text, view, what) {
  try {
    await navigator.clipboard.writeText(text);
    view.say(`${what} copied: ${text}`);
  } catch (error) {
    view.say(`${what} (copy it from here): ${text}`);
  }
}

function connectMomentButtons({ view, row, runs, machine, seekBar }) {
  const stepSeconds = (seconds) => {
    const timeline = machine.timeline();
    if (timeline) seekBar.seekTo(Math.max(0, timeline.now + seconds)).catch(() => {});
  };
  row.backSeconds.addEventListener('click', () => stepSeconds(-STEP_BUTTON_SECONDS));
  row.onSeconds.addEventListener('click', () => stepSeconds(STEP_BUTTON_SECONDS));
  row.frameBack.addEventListener('click', () => seekBar.stepFrame(false).catch(() => {}));
  row.frameOn.addEventListener('click', () => seekBar.stepFrame(true).catch(() => {}));

  // Held by a pointer (a finger's press, a mouse's) or by Space or Enter.
  const rewind = row.rewind;
  let held = false;
  const hold = (down) => {
    if (down === held || (down && !runs.active)) return;
    held = down;
    rewind.setAttribute('aria-pressed', String(down));
    machine.rewind(down);
  };
  rewind.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    rewind.setPointerCapture?.(event.pointerId);
    hold(true);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture', 'blur'])
    rewind.addEventListener(type, () => hold(false));
  rewind.addEventListener('keydown', (event) => {
    if (event.key !== ' ' && event.key !== 'Enter') return;
    event.preventDefault();
    if (!event.repeat) hold(true);
  });
  rewind.addEventListener('keyup', (event) => {
    if (event.key === ' ' || event.key === 'Enter') hold(false);
  });
  rewind.addEventListener('contextmenu', (event) => event.preventDefault());  // a long press

  row.linkMoment.addEventListener('click', () => {
    const link = seekBar.link();
    if (link) copyText(link, view, 'Link to this moment');
  });
}

// The row shows while a run goes on, with the steps while it is paused: only what works in the
// state the run is in, in as little room as a phone on its side has.
function enableMomentButtons(row, { active, paused }) {
  row.row.hidden = !active;
  for (const button of [row.backSeconds, row.frameBack, row.frameOn, row.onSeconds]) {
    button.hidden = !(active && paused);
    button.disabled = !(active && paused);
  }
  row.rewind.disabled = !active;
  row.linkMoment.disabled = !active;
  row.seekBar.disabled = !active;
}
