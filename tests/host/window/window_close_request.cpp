// SPDX-License-Identifier: GPL-2.0-or-later
// Xlib stays in this file: its macros (None, Status, ...) clash with the test framework's names.
#include "tests/host/window/window_close_request.h"

#include <X11/Xlib.h>

namespace testing_support {

// True means only that the message was sent: the window's own program decides when to end, so
// callers wait for that themselves.
bool RequestWindowClose(const std::string& display_name, unsigned long window_id) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers this to the client that created the window,
  // whatever events it selected.
  XSendEvent(display, window_id, False, NoEventMask, &event);
  // Closing the connection also flushes the event still queued in it.
  XCloseDisplay(display);
  return true;
}

bool DestroyWindowFromOutside(const std::string& display_name, unsigned long window_id) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XDestroyWindow(display, window_id);
  // Returns only once the server has processed the destroy request, which until then may sit in
  // Xlib's buffer.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace testing_support
