// SPDX-License-Identifier: GPL-2.0-or-later
// The Pause key's code on this server, and its KeyRelease events.
#include "host/window/x11_key_releases.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace window {

X11KeyReleases::X11KeyReleases(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  pause_keycode_ = XKeysymToKeycode(info.info.x11.display, XK_Pause);
}

bool X11KeyReleases::IsPauseRelease(const SDL_SysWMmsg& message) const {
  if (message.subsystem != SDL_SYSWM_X11 || pause_keycode_ == 0) return false;
  const XEvent& event = message.msg.x11.event;
  return event.type == KeyRelease && event.xkey.keycode == pause_keycode_;
}

}  // namespace window
