// SPDX-License-Identifier: GPL-2.0-or-later
// The page's elements by role, its line of messages, its title, and the sign of where the keys go.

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
    rawScreenshot: element('raw-screenshot'),
    fullscreen: element('fullscreen'), nfoFile: element('nfo-file'), nfoName: element('nfo-name'),
    builtInNfo: element('built-in-nfo'), message: element('message'),
    version: element('version'),
    seekRow: element('seek-row'),
    say(text) { this.message.textContent = text; },
    setTitle(text) { document.title = text; },
  };
}
