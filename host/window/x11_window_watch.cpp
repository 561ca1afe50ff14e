// SPDX-License-Identifier: GPL-2.0-or-later
// An X error handler for the process, chained to the one before it for errors not about the
// window, and the DestroyNotify event of the window itself.
#include "host/window/x11_window_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>

#include "host/window/runtime_folder.h"

namespace window {
namespace {

::Window watched_window = 0;
int render_bad_picture = -1;  // RENDER's error code for a picture that is no more
bool gone = false;
XErrorHandler previous_handler = nullptr;

// A window's pictures go with it, so once it is destroyed the drawing into it fails as BadWindow,
// BadDrawable or RENDER's BadPicture.
int HandleError(Display* display, XErrorEvent* error) {
  const bool names_window = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                            error->resourceid == watched_window;
  if (gone || names_window || error->error_code == render_bad_picture) {
    gone = true;
    return 0;
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

int HandleLostConnection(Display*) {
  static const char kLine[] = "vornask: lost the connection to the display\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  RuntimeFolder::RemoveBeforeExit();
  _exit(1);  // Xlib ends the process after this handler anyway; nothing of it can be used now
}

}  // namespace

X11WindowWatch::X11WindowWatch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  watched_window = info.info.x11.window;
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (XQueryExtension(display, "RENDER", &opcode, &first_event, &first_error))
    render_bad_picture = first_error + 1;
  previous_handler = XSetErrorHandler(HandleError);
  XSetIOErrorHandler(HandleLostConnection);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11WindowWatch::OnSystemEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == watched_window &&
      watched_window != 0)
    gone = true;
}

bool X11WindowWatch::window_gone() const {
  return gone;
}

}  // namespace window
