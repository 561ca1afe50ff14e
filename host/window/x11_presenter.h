// SPDX-License-Identifier: GPL-2.0-or-later
// The picture in an SDL window on an X11 display, presented unscaled: the window's scaled picture
// lies in an image in memory shared with the X server, which copies the rows that changed into
// the window, so that showing a frame costs the server no scaling and this process no copy.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/window/presenter.h"

namespace window {

class X11Presenter : public Presenter {
 public:
  // Null when the window is not on X11, or the server lacks MIT-SHM or a 32-bit 0x00RRGGBB visual
  // or cannot attach this process's shared memory (a display on another machine).
  static std::unique_ptr<X11Presenter> Open(SDL_Window* window);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // The window's size as the X server has it, followed through its ConfigureNotify events: SDL
  // may believe otherwise (a fullscreen that nobody granted), and the picture goes where the
  // window really is.
  void OutputSize(int* width, int* height) const override;
  bool NoteEvent(const SDL_Event& event) override;

  // False when the server would not take an image that size.
  bool MakeOutput(int width, int height) override;
  std::uint32_t* pixels() override;
  std::ptrdiff_t stride() const override;
  // The server reads the image after each Present returns. By the next frame it mostly has, as
  // its completion event, read with the window's other events, tells: a round trip to the server
  // only when that has not come.
  void WaitUntilWritable() override;
  // Sends the rows (or the bars and the whole picture) to the server, without waiting for it.
  void Present(const PresentRequest& request) override;
  // A server that shares memory may still refuse an image of some size.
  bool ShouldGiveWayToRenderer() const override { return true; }

 private:
  struct Server;
  X11Presenter(SDL_Window* window, std::unique_ptr<Server> server);
  void FreeImage();
  // Fills the window black around `place`, the picture's rectangle in an output of that size.
  void ClearAround(const host::PictureRect& place, int output_width, int output_height);
  // Copies the image's rows [rows.first, rows.end) into the window with its top left at `place`.
  void PutRows(const host::PictureRect& place, host::RowSpan rows);

  SDL_Window* window_;

  std::unique_ptr<Server> server_;
  bool unread_ = false;               // a Present the server may not have read yet
  unsigned long unread_request_ = 0;  // the serial number of the last one
  int width_ = 0;
  int height_ = 0;
  int window_width_ = 0;
  int window_height_ = 0;
};

}  // namespace window
