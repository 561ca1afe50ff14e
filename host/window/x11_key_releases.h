// SPDX-License-Identifier: GPL-2.0-or-later
// The Pause key's releases as the X server sends them. SDL takes a release followed at once by a
// press of the same key as the keyboard's own repeat and drops the release, so that two presses
// that come together would count as one; the server's own repeat, which SDL asks to be
// detectable, sends presses without releases. A release seen here marks the press after it as
// a press of its own.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace window {

class X11KeyReleases {
 public:
  explicit X11KeyReleases(SDL_Window* window);

  // Takes SDL's window-system events; true when one is a release of the Pause key.
  bool IsPauseRelease(const SDL_SysWMmsg& message) const;

 private:
  unsigned int pause_keycode_ = 0;  // 0 when not on X11
};

}  // namespace window
