// SPDX-License-Identifier: GPL-2.0-or-later
// The player's buttons: start, run again, pause, mute, screenshot and fullscreen.

function toggleFullscreen(view) {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (view.screen.requestFullscreen) {
    view.screen.requestFullscreen().catch((error) => view.say(`No fullscreen: ${error.message}`));
  }
}

// Offers `bytes` as a file to save, as a link clicked for the user.
function offerDownload(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function connectControls({ view, runs, sound, machine }) {
  view.start.addEventListener('click', () => runs.start());
  view.again.addEventListener('click', () => { if (!runs.active) runs.startRun(); });
  view.pause.addEventListener('click', () => {
    runs.userPaused = !runs.clock.paused;
    runs.setPaused(runs.userPaused);
  });
  view.mute.addEventListener('click', () => {
    sound.setMuted(!sound.muted);
    view.mute.textContent = sound.muted ? 'Unmute' : 'Mute';
  });
  let screenshotCount = 0;
  view.screenshot.addEventListener('click', () => {
    const shot = machine.screenshot();
    if (shot.error !== undefined) {
      view.say(`No screenshot: ${shot.error}`);
      return;
    }
    offerDownload(shot.bytes, `vornask-${String(++screenshotCount).padStart(4, '0')}.png`,
                  'image/png');
  });
  view.fullscreen.addEventListener('click', () => toggleFullscreen(view));
}
