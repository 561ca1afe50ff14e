// Shared-memory images and RENDER pictures: the frame is copied into an image the server reads
// in place, put into a pixmap, and composited through a scaling transform into the window.
#include "host/window/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "host/window/picture_placement.h"
#include "host/window/row_band.h"

namespace window {
namespace {

// A segment the server cannot attach (a display on another machine) is reported as an error
// event, which Xlib's default handler would end the process for.
bool attach_failed = false;
// Only records the error for AttachSegment to read; Xlib ignores the value returned.
int NoteAttachError(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// XShmAttach's own result does not tell whether the server could attach: a refusal comes later, as
// an error event. The first XSync lets errors of earlier requests reach the previous handler, the
// second brings in this request's error while NoteAttachError is still installed.
bool AttachSegment(Display* display, XShmSegmentInfo* segment) {
  attach_failed = false;
  XSync(display, False);
  const auto previous = XSetErrorHandler(NoteAttachError);
  const bool attached = XShmAttach(display, segment) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  return attached && !attach_failed;
}

}  // namespace

// The X side of the picture. window_picture lasts as long as the object; segment, image, pixmap,
// gc and source are made by MakeImage and released by FreeImage together, and a null image means
// that none of them is held.
struct X11Picture::Server {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Picture window_picture = 0;
  XRenderPictFormat* format = nullptr;
  // The picture's image in shared memory, and the pixmap the server scales from.
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  Pixmap pixmap = 0;
  GC gc = nullptr;
  Picture source = 0;
};

// Returns null wherever the server or the window's visual does not fit, so a picture that is
// returned has already attached shared memory once.
std::unique_ptr<X11Picture> X11Picture::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto server = std::make_unique<Server>();
  server->display = info.info.x11.display;
  server->window = info.info.x11.window;
  int event_base = 0;
  int error_base = 0;
  if (!XShmQueryExtension(server->display) ||
      !XRenderQueryExtension(server->display, &event_base, &error_base)) {
    return nullptr;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(server->display, server->window, &attributes)) return nullptr;
  const Visual* visual = attributes.visual;
  // The frame's own layout, so that a row is copied as it is.
  if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF || ImageByteOrder(server->display) != LSBFirst) {
    return nullptr;
  }
  server->visual = attributes.visual;
  server->depth = attributes.depth;
  server->format = XRenderFindVisualFormat(server->display, server->visual);
  if (server->format == nullptr) return nullptr;
  server->window_picture =
      XRenderCreatePicture(server->display, server->window, server->format, 0, nullptr);
  // From here the destructor does the clean-up, so a failed trial below still frees
  // window_picture.
  std::unique_ptr<X11Picture> picture(new X11Picture(std::move(server)));
  picture->window_ = window;
  // Whether the server attaches shared memory at all is known only by trying.
  if (!picture->MakeImage(1, 1)) return nullptr;
  // Width and height go back to 0, so the first SetPicture makes an image of its own size.
  picture->FreeImage();
  return picture;
}

X11Picture::X11Picture(std::unique_ptr<Server> server) : server_(std::move(server)) {}

X11Picture::~X11Picture() {
  FreeImage();
  if (server_->window_picture != 0) XRenderFreePicture(server_->display, server_->window_picture);
  XSync(server_->display, False);
}

// Expects no image to be held, as it overwrites the handles. On failure it undoes its steps and
// leaves image null.
bool X11Picture::MakeImage(int width, int height) {
  Server& s = *server_;
  s.image =
      XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                      &s.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (s.image == nullptr) return false;
  // Depth 24 may also be stored in three bytes a pixel, while SetPicture copies four.
  if (s.image->bits_per_pixel != 32) {
    XDestroyImage(s.image);
    s.image = nullptr;
    return false;
  }
  const auto bytes = static_cast<std::size_t>(s.image->bytes_per_line) * height;
  s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    XDestroyImage(s.image);
    s.image = nullptr;
    return false;
  }
  s.segment.shmaddr = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
  s.image->data = s.segment.shmaddr;
  s.segment.readOnly = False;
  // shmat reports failure as -1, not null; the attach is then not tried.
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
  s.pixmap = XCreatePixmap(s.display, s.window, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), static_cast<unsigned>(s.depth));
  s.gc = XCreateGC(s.display, s.pixmap, 0, nullptr);
  s.source = XRenderCreatePicture(s.display, s.pixmap, s.format, 0, nullptr);
  XRenderSetPictureFilter(s.display, s.source, const_cast<char*>(FilterNearest), nullptr, 0);
  width_ = width;
  height_ = height;
  return true;
}

// Does nothing without an image, so it may be called again, as the destructor does after a failed
// MakeImage.
void X11Picture::FreeImage() {
  Server& s = *server_;
  if (s.image == nullptr) return;
  XRenderFreePicture(s.display, s.source);
  XFreeGC(s.display, s.gc);
  XFreePixmap(s.display, s.pixmap);
  XShmDetach(s.display, &s.segment);
  // The server has handled the detach before the memory is unmapped on this side.
  XSync(s.display, False);
  shmdt(s.segment.shmaddr);
  s.image->data = nullptr;
  XDestroyImage(s.image);
  s.image = nullptr;
  width_ = height_ = 0;
}

// rows holds one byte for each row, nonzero where it changed; with any other length, every row is
// taken as changed. False means that no image could be made; an empty size or no changed row is a
// success with nothing to do.
bool X11Picture::SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                            std::span<const std::uint8_t> rows) {
  if (width <= 0 || height <= 0) return true;
  bool every_row = rows.size() != static_cast<std::size_t>(height);
  if (width != width_ || height != height_) {
    FreeImage();
    if (!MakeImage(width, height)) return false;
    // A new image and pixmap hold nothing of the last frame, so the marks in rows do not suffice.
    every_row = true;
  }
  const RowBand band = every_row ? RowBand{0, height} : ChangedBand(rows, height);
  if (band.end <= band.begin) return true;
  Server& s = *server_;
  const auto row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (int y = band.begin; y < band.end; ++y) {
    // An unchanged row inside the band still holds its earlier pixels. With a band of 10 to 13 and
    // row 11 unchanged, rows 10 and 12 are copied and all three are put.
    if (!every_row && rows[static_cast<std::size_t>(y)] == 0) continue;
    std::memcpy(s.image->data + static_cast<std::size_t>(y) * s.image->bytes_per_line,
                pixels.data() + static_cast<std::size_t>(y) * width, row_bytes);
  }
  // This reaches the pixmap only; the window changes in Draw. The final False asks for no
  // completion event, since the XSync in Draw does the waiting.
  XShmPutImage(s.display, s.pixmap, s.gc, s.image, 0, band.begin, 0, band.begin,
               static_cast<unsigned>(width), static_cast<unsigned>(band.end - band.begin), False);
  return true;
}

void X11Picture::Draw() {
  Server& s = *server_;
  int output_width = 0;
  int output_height = 0;
  SDL_GetWindowSizeInPixels(window_, &output_width, &output_height);
  const PictureRect place = PlacePicture(output_width, output_height);
  const XRenderColor black{0, 0, 0, 0xFFFF};
  // Black goes under the picture only where it leaves borders or is missing; a picture that fills
  // the window covers it all.
  if (s.image == nullptr || place.width != output_width || place.height != output_height) {
    XRenderFillRectangle(s.display, PictOpSrc, s.window_picture, &black, 0, 0,
                         static_cast<unsigned>(output_width), static_cast<unsigned>(output_height));
  }
  if (s.image != nullptr && place.width > 0 && place.height > 0) {
    // The transform maps the window's dots back to the picture's.
    XTransform transform{};
    // A picture 320 wide shown 960 wide gives 320 / 960, a third: dot 300 of the placed picture
    // reads from about dot 100 of the source.
    transform.matrix[0][0] = XDoubleToFixed(static_cast<double>(width_) / place.width);
    transform.matrix[1][1] = XDoubleToFixed(static_cast<double>(height_) / place.height);
    transform.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(s.display, s.source, &transform);
    XRenderComposite(s.display, PictOpSrc, s.source, 0, s.window_picture, 0, 0, 0, 0, place.x,
                     place.y, static_cast<unsigned>(place.width),
                     static_cast<unsigned>(place.height));
  }
  // The server has read the image before the next frame is copied into it.
  XSync(s.display, False);
}

}  // namespace window
