// SPDX-License-Identifier: GPL-2.0-or-later
// Shared-memory images put straight into the window: no pixmap, no server-side scaling.
#include "host/window/x11_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace window {
namespace {

// A segment the server cannot attach (a display on another machine) is reported as an error
// event, which Xlib's default handler would end the process for.
bool attach_failed = false;
// AttachSegment installs this handler only around its attach, so whatever error arrives in that
// span counts as the attach failing. Returning, rather than exiting, lets the process carry on.
int NoteAttachError(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// XShmAttach's result says only that the request was queued; the server's refusal comes later as
// an error event. Success therefore needs both a nonzero result and no error noted by the end of
// the second sync.
bool AttachSegment(Display* display, XShmSegmentInfo* segment) {
  attach_failed = false;
  // Errors from earlier requests are drained here while the previous handler is still in force, so
  // they are not mistaken for a failed attach. The second sync below brings in the attach's own
  // error before that handler returns.
  XSync(display, False);
  const auto previous = XSetErrorHandler(NoteAttachError);
  const bool attached = XShmAttach(display, segment) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  return attached && !attach_failed;
}

}  // namespace

// The display, window and visual are borrowed; the graphics context, image and segment belong to
// the presenter. While an image exists, its data pointer and segment.shmaddr name the same
// mapping.
struct X11Presenter::Server {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
};

std::unique_ptr<X11Presenter> X11Presenter::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the structure the caller was built with, so it
  // must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto server = std::make_unique<Server>();
  server->display = info.info.x11.display;
  server->window = info.info.x11.window;
  if (!XShmQueryExtension(server->display)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(server->display, server->window, &attributes)) return nullptr;
  // These tests admit pixels stored as the bytes blue, green, red, unused. Another layout would
  // show wrong colours, because nothing converts the rows on their way to the server.
  const Visual* visual = attributes.visual;
  // The scaler's own layout, so that its rows go over as they are.
  if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF || ImageByteOrder(server->display) != LSBFirst) {
    return nullptr;
  }
  server->visual = attributes.visual;
  server->depth = attributes.depth;
  server->gc = XCreateGC(server->display, server->window, 0, nullptr);
  XSetForeground(server->display, server->gc, 0);  // black, for the bars
  // From here the destructor releases the graphics context, also when the trial image below fails.
  // The returns above come before there is anything to release.
  std::unique_ptr<X11Presenter> picture(new X11Presenter(window, std::move(server)));
  picture->window_width_ = attributes.width;
  picture->window_height_ = attributes.height;
  // Whether the server attaches shared memory at all is known only by trying.
  if (!picture->MakeOutput(1, 1)) return nullptr;
  picture->FreeImage();
  return picture;
}

X11Presenter::X11Presenter(SDL_Window* window, std::unique_ptr<Server> server)
    : window_(window), server_(std::move(server)) {}

void X11Presenter::OutputSize(int* width, int* height) const {
  // Open seeds these fields from the window's attributes, so the X size is in use before the first
  // ConfigureNotify arrives.
  if (window_width_ > 0) {
    *width = window_width_;
    *height = window_height_;
  } else {
    SDL_GetWindowSizeInPixels(window_, width, height);
  }
}

bool X11Presenter::NoteEvent(const SDL_Event& sdl_event) {
  if (sdl_event.type != SDL_SYSWMEVENT || sdl_event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& event = sdl_event.syswm.msg->msg.x11.event;
  if (event.type != ConfigureNotify || event.xconfigure.window != server_->window) return false;
  // ConfigureNotify also reports moves and restacking. An 800x600 window that is only moved gives
  // false here, and only a changed width or height gives true.
  const bool resized =
      event.xconfigure.width != window_width_ || event.xconfigure.height != window_height_;
  window_width_ = event.xconfigure.width;
  window_height_ = event.xconfigure.height;
  return resized;
}

// Every step uses SDL's display connection, so the presenter must be destroyed while that
// connection is still open.
X11Presenter::~X11Presenter() {
  FreeImage();
  XFreeGC(server_->display, server_->gc);
  XSync(server_->display, False);
}

// The old image goes first, so a failure leaves no image at all: pixels() is null, stride() is 0
// and PutRows does nothing. The image header is created without data because its bytes_per_line,
// chosen by Xlib, decides the segment's size.
bool X11Presenter::MakeOutput(int width, int height) {
  FreeImage();
  Server& s = *server_;
  s.image =
      XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                      &s.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (s.image == nullptr) return false;
  // pixels() hands the data out as 32-bit words and stride() counts in whole words, so both
  // conditions must hold.
  if (s.image->bits_per_pixel != 32 || s.image->bytes_per_line % 4 != 0) {
    XDestroyImage(s.image);
    s.image = nullptr;
    return false;
  }
  // Rows are counted with their padding: 480 rows of 2560 bytes need 1,228,800 bytes. The cast
  // comes first so that the product is formed in size_t rather than int.
  const auto bytes = static_cast<std::size_t>(s.image->bytes_per_line) * height;
  s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    XDestroyImage(s.image);
    s.image = nullptr;
    return false;
  }
  // shmat reports failure as -1, not null, which is why the checks below compare with that value.
  s.segment.shmaddr = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
  s.image->data = s.segment.shmaddr;
  s.segment.readOnly = True;  // the server only reads it
  // AttachSegment waits for the server's answer, so the removal mark below is set only after the
  // server has attached or refused. With the mark set early, the segment does not outlive the
  // process even if it ends abruptly.
  const bool attached =
      s.segment.shmaddr != reinterpret_cast<char*>(-1) && AttachSegment(s.display, &s.segment);
  // Marked for removal now: the segment goes when both sides have let go of it.
  shmctl(s.segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (s.segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s.segment.shmaddr);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

// Does nothing without an image, so it may be called repeatedly. Pointers obtained from pixels()
// are invalid afterwards.
void X11Presenter::FreeImage() {
  Server& s = *server_;
  if (s.image == nullptr) return;
  unread_ = false;  // the detach's round trip below waits for every put
  XShmDetach(s.display, &s.segment);
  XSync(s.display, False);
  shmdt(s.segment.shmaddr);
  s.image->data = nullptr;
  XDestroyImage(s.image);
  s.image = nullptr;
  width_ = height_ = 0;
}

std::uint32_t* X11Presenter::pixels() {
  return server_->image != nullptr ? reinterpret_cast<std::uint32_t*>(server_->image->data)
                                   : nullptr;
}

std::ptrdiff_t X11Presenter::stride() const {
  return server_->image != nullptr ? server_->image->bytes_per_line / 4 : 0;
}

// The top and bottom bars span the whole output and the side bars only the picture's height, so
// none overlap the picture. A 1440x1080 picture at x 240 in a 1920x1080 output gets side bars at 0
// and 1680, each 240 wide; the other two have no height and are dropped.
void X11Presenter::ClearAround(const host::PictureRect& place, int output_width,
                               int output_height) {
  Server& s = *server_;
  const int right = place.x + place.width;
  const int bottom = place.y + place.height;
  XRectangle bars[4];
  int count = 0;
  auto add = [&](int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    bars[count++] = {static_cast<short>(x), static_cast<short>(y),
                     static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
  };
  add(0, 0, output_width, place.y);
  add(0, bottom, output_width, output_height - bottom);
  add(0, place.y, place.x, place.height);
  add(right, place.y, output_width - right, place.height);
  if (count > 0) XFillRectangles(s.display, s.window, s.gc, bars, count);
}

void X11Presenter::Present(const PresentRequest& request) {
  // A whole presentation repaints the bars as well as every picture row. Without a picture, an
  // empty rectangle stands for it and no rows are put.
  if (request.whole || !request.has_picture) {
    int output_width = 0;
    int output_height = 0;
    OutputSize(&output_width, &output_height);
    ClearAround(request.has_picture ? request.place : host::PictureRect{}, output_width,
                output_height);
    if (request.has_picture) PutRows(request.place, {0, request.place.height});
  } else {
    PutRows(request.place, request.rows);
  }
  XFlush(server_->display);
}

void X11Presenter::PutRows(const host::PictureRect& place, host::RowSpan rows) {
  Server& s = *server_;
  if (s.image == nullptr) return;
  // Rows are clipped to both the image and the rectangle: with both 480 high, a span of -3 to 500
  // becomes 0 to 480. An empty result returns without touching unread_, so an earlier put is still
  // waited for.
  const int first = std::max(rows.first, 0);
  const int end = std::min({rows.end, height_, place.height});
  const int width = std::min(width_, place.width);
  if (end <= first || width <= 0) return;
  // With a completion event, whose sequence number tells Xlib the put is done once it is read.
  XShmPutImage(s.display, s.window, s.gc, s.image, 0, first, place.x, place.y + first,
               static_cast<unsigned>(width), static_cast<unsigned>(end - first), True);
  unread_ = true;
  // NextRequest is the number the next request will get, so one less is the put just queued.
  // Remembering the latest is enough, since the server handles requests in order.
  unread_request_ = NextRequest(s.display) - 1;
}

void X11Presenter::WaitUntilWritable() {
  if (!unread_) return;
  // If the last put was request 100 and Xlib has heard of 99, this waits; once it has read an
  // event numbered 100 or later, it does not.
  if (LastKnownRequestProcessed(server_->display) < unread_request_) XSync(server_->display, False);
  unread_ = false;
}

}  // namespace window
