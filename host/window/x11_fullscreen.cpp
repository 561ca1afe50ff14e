// SPDX-License-Identifier: GPL-2.0-or-later
// The window manager's check window on the root (EWMH), and the window moved and resized by
// itself where none runs.
#include "host/window/x11_fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace window {
namespace {

// Finds out whether a window manager runs on the X server, and covers the screen with the window
// or puts it back by plain X requests. Both methods look up the display and window anew through
// Find, whose empty result makes them return false. Toggle saves place and size when it covers the
// screen and reads them back on the next call.
struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

X11Window Find(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return {};
  return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

bool X11Fullscreen::WithoutWindowManager() const {
  const X11Window x11 = Find(window_);
  if (x11.display == nullptr) return false;
  const Atom check = XInternAtom(x11.display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;  // never named on this server: no manager ever ran
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // A property that is not there also gives Success, with type None and no items, so the type and
  // count decide.
  const bool found =
      XGetWindowProperty(x11.display, DefaultRootWindow(x11.display), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &left, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return !found;
}

bool X11Fullscreen::Toggle() {
  const X11Window x11 = Find(window_);
  if (x11.display == nullptr) return false;
  if (!active_) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x11.display, x11.window, &attributes)) return false;
    ::Window child = 0;
    // The attributes' x and y count from the parent window, so the window's corner (0, 0) is
    // translated to the root's coordinates instead.
    XTranslateCoordinates(x11.display, x11.window, attributes.root, 0, 0, &saved_x_, &saved_y_,
                          &child);
    saved_width_ = static_cast<unsigned int>(attributes.width);
    saved_height_ = static_cast<unsigned int>(attributes.height);
    Screen* screen = attributes.screen;
    XMoveResizeWindow(x11.display, x11.window, 0, 0, static_cast<unsigned int>(screen->width),
                      static_cast<unsigned int>(screen->height));
    XRaiseWindow(x11.display, x11.window);
  } else {
    XMoveResizeWindow(x11.display, x11.window, saved_x_, saved_y_, saved_width_, saved_height_);
  }
  // No reply is awaited here, so the requests could otherwise stay in Xlib's buffer.
  XFlush(x11.display);
  active_ = !active_;
  return true;
}

}  // namespace window
