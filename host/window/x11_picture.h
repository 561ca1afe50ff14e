// SPDX-License-Identifier: GPL-2.0-or-later
// The picture in an SDL window on an X11 display, presented unscaled: the window's scaled picture
// lies in an image in memory shared with the X server, which copies the rows that changed into
// the window, so that showing a frame costs the server no scaling and this process no copy.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/common/picture_placement.h"
#include "host/common/sharp_scaler.h"

namespace window {

class X11Picture {
 public:
  // Null when the window is not on X11, or the server lacks MIT-SHM or a 32-bit 0x00RRGGBB visual
  // or cannot attach this process's shared memory (a display on another machine).
  static std::unique_ptr<X11Picture> Open(SDL_Window* window);
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // The window's size as the X server has it, followed through its ConfigureNotify events: SDL
  // may believe otherwise (a fullscreen that nobody granted), and the picture goes where the
  // window really is.
  void NoteEvent(const SDL_SysWMmsg& message);
  int window_width() const { return window_width_; }
  int window_height() const { return window_height_; }

  // Makes the image width x height pixels, its contents undefined; false when the server would
  // not take one that size.
  bool MakeImage(int width, int height);
  // The image's pixels (0x00RRGGBB), rows stride() pixels apart; null before MakeImage.
  std::uint32_t* pixels() const;
  std::ptrdiff_t stride() const;

  // Fills the window black around `place`, the picture's rectangle in an output of that size.
  void ClearAround(const host::PictureRect& place, int output_width, int output_height);
  // Copies the image's rows [rows.first, rows.end) into the window with its top left at `place`;
  // the server reads them after this returns, until WaitUntilRead.
  void Present(const host::PictureRect& place, host::RowSpan rows);
  // Sends what was asked to the server, without waiting for it.
  void Flush();
  // Returns once the server has read the image for every Present, as it must have before the
  // image changes. By the next frame it mostly has, as its completion event, read with the
  // window's other events, tells: a round trip to the server only when that has not come.
  void WaitUntilRead();

 private:
  struct Server;
  explicit X11Picture(std::unique_ptr<Server> server);
  void FreeImage();

  std::unique_ptr<Server> server_;
  bool unread_ = false;               // a Present the server may not have read yet
  unsigned long unread_request_ = 0;  // the serial number of the last one
  int width_ = 0;
  int height_ = 0;
  int window_width_ = 0;
  int window_height_ = 0;
};

}  // namespace window
