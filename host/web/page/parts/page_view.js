// SPDX-License-Identifier: GPL-2.0-or-later
// The page's elements by role, its line of messages, and the sign of where the keys go.

function findPageView(document) {
  const element = (id) => document.getElementById(id);
  return {
    body: document.body,
    player: element('player'), screen: element('screen'), canvas: element('picture'),
    startPanel: element('start-panel'), start: element('start'),
    ended: element('ended'), ending: element('ending'), exitCode: element('exit-code'),
    again: element('again'), focusSign: element('focus-sign'),
    keysRow: element('keys-row'), showKeys: element('show-keys'),
    pause: element('pause'), restart: element('restart'), mute: element('mute'),
    volume: element('volume'), screenshot: element('screenshot'),
    fullscreen: element('fullscreen'), nfoFile: element('nfo-file'), nfoName: element('nfo-name'),
    builtInNfo: element('built-in-nfo'), message: element('message'),
    timeline: element('timeline'), seekBar: element('seek-bar'), seekTime: element('seek-time'),
    seekParts: element('seek-parts'), backSeconds: element('back-seconds'),
    frameBack: element('frame-back'), rewind: element('rewind'), frameOn: element('frame-on'),
    onSeconds: element('on-seconds'), linkMoment: element('link-moment'),
    say(text) { this.message.textContent = text; },
  };
}
