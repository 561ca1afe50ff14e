// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the window's end on X11 an ordinary end: another client destroying the window is taken
// as its close, and the requests that still name it afterwards end in errors that are expected
// rather than in Xlib's report and exit. A lost connection to the display gets one line.
#pragma once

#include <SDL.h>

namespace window {

class X11WindowWatch {
 public:
  // Watches `window` when it is on X11 (nothing to do elsewhere). Stays in force for the rest of
  // the process, for the window's own teardown names it once more.
  explicit X11WindowWatch(SDL_Window* window);

  // Takes SDL's window-system events (SDL_SYSWMEVENT, which this enables).
  void OnSystemEvent(const SDL_SysWMmsg& message);
  // True once the window has been destroyed by someone else.
  bool window_gone() const;
};

}  // namespace window
