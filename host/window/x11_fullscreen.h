// SPDX-License-Identifier: GPL-2.0-or-later
// Fullscreen on an X server without a window manager. Fullscreen is a window manager's to grant
// (SDL asks it through _NET_WM_STATE); with none running, nobody answers, the window keeps its
// size while SDL takes it for the screen's. Here the window then covers the screen itself, and
// goes back to where and how large it was.
#pragma once

#include <SDL.h>

namespace window {

class X11Fullscreen {
 public:
  explicit X11Fullscreen(SDL_Window* window) : window_(window) {}

  // True when the window is on X11 and no window manager says that it runs: then Toggle is the
  // way, not SDL's fullscreen.
  bool WithoutWindowManager() const;
  // Covers the screen, or gives the window back its size and place; false when it cannot.
  bool Toggle();
  bool active() const { return active_; }

 private:
  SDL_Window* window_;
  bool active_ = false;
  int saved_x_ = 0;  // the window's place and size before it covered the screen
  int saved_y_ = 0;
  unsigned int saved_width_ = 0;
  unsigned int saved_height_ = 0;
};

}  // namespace window
