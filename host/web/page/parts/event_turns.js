// SPDX-License-Identifier: GPL-2.0-or-later
// Turns of the event loop without a timer's clamping: a message to the page's own port.

function makeNextTurn() {
  const turns = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => turns.shift()();
  return (callback) => {
    turns.push(callback);
    channel.port2.postMessage(0);
  };
}
