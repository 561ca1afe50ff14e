// SPDX-License-Identifier: GPL-2.0-or-later
// The page's elements by role, and its line of messages.

function findPageView(document) {
  const element = (id) => document.getElementById(id);
  return {
    body: document.body,
    screen: element('screen'), canvas: element('picture'), start: element('start'),
    ended: element('ended'), ending: element('ending'), again: element('again'),
    pause: element('pause'), mute: element('mute'), screenshot: element('screenshot'),
    fullscreen: element('fullscreen'), nfoFile: element('nfo-file'), message: element('message'),
    say(text) { this.message.textContent = text; },
  };
}
