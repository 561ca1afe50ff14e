// SPDX-License-Identifier: GPL-2.0-or-later
// The player's controls: start, run again, pause, restart, mute and volume (kept between
// visits), screenshots (as shown, or at the PC's own dots), fullscreen for the whole player, and
// the built-in NFO back.

// The player goes fullscreen with its controls, so that they stay in reach.
function toggleFullscreen(view) {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (view.player.requestFullscreen) {
    view.player.requestFullscreen().catch((error) => view.say(`No fullscreen: ${error.message}`));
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

function connectControls({ view, runs, sound, machine, settings }) {
  view.start.addEventListener('click', () => runs.start());
  view.again.addEventListener('click', () => runs.restart());
  view.restart.addEventListener('click', () => runs.restart());
  view.pause.addEventListener('click', () => runs.togglePause());

  const showMute = () => {
    view.mute.textContent = sound.muted ? 'Unmute' : 'Mute';
    view.mute.setAttribute('aria-pressed', String(sound.muted));
  };
  sound.setMuted(settings.muted);
  sound.setVolume(settings.volume);
  view.volume.value = String(Math.round(settings.volume * 100));
  showMute();
  view.mute.addEventListener('click', () => {
    sound.setMuted(!sound.muted);
    settings.set({ muted: sound.muted });
    showMute();
  });
  view.volume.addEventListener('input', () => {
    sound.setVolume(Number(view.volume.value) / 100);
    settings.set({ volume: sound.volume });
  });

  // Named with the moment of the frame, as the window names its screenshots: the recorder's
  // --shot at that moment is the same picture.
  const takeScreenshot = (raw) => {
    const shot = machine.screenshot(raw);
    if (shot.error !== undefined) {
      view.say(`No screenshot: ${shot.error}.`);
      return;
    }
    offerDownload(shot.bytes, `vornask-${machine.frameMoment()}-${raw ? 'indexed' : '960x720'}.png`,
                  'image/png');
  };
  view.screenshot.addEventListener('click', () => takeScreenshot(false));
  view.rawScreenshot.addEventListener('click', () => takeScreenshot(true));
  view.fullscreen.addEventListener('click', () => toggleFullscreen(view));
  document.addEventListener('fullscreenchange', () => {
    view.fullscreen.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
  });
  view.builtInNfo.addEventListener('click', () => {
    runs.takeNfo(null);
    view.say('Showing the built-in NFO again.');
  });
}
