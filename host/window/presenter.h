// SPDX-License-Identifier: GPL-2.0-or-later
// How the window's scaled picture reaches the screen: one interface, a backend per way of
// drawing (shared memory with the X server, or a texture of SDL's renderer), chosen once when the
// window opens. The window scales into the backend's pixels and asks it to show them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/common/picture_placement.h"
#include "host/common/sharp_scaler.h"

namespace window {

struct PresentRequest {
  host::PictureRect place;   // where the picture lies in the window
  bool has_picture = false;  // false: the window is black
  bool whole = false;        // the whole window, bars too (uncovered, resized, nothing shown yet)
  host::RowSpan rows;        // otherwise only these rows of the picture are new
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The window's size in pixels as they are now.
  virtual void OutputSize(int* width, int* height) const = 0;
  // Follows the window's events as SDL hears of them; true when the window's size changed.
  virtual bool NoteEvent(const SDL_Event& event) = 0;
  // Makes the picture's store width x height pixels, its contents undefined; false when it cannot.
  virtual bool MakeOutput(int width, int height) = 0;
  // The store's pixels (0x00RRGGBB), rows stride() pixels apart; null before MakeOutput.
  virtual std::uint32_t* pixels() = 0;
  virtual std::ptrdiff_t stride() const = 0;
  // Returns once the store may be written: nothing shown earlier still reads it.
  virtual void WaitUntilWritable() = 0;
  virtual void Present(const PresentRequest& request) = 0;
  // True when a store it cannot make should send the window to SDL's renderer instead.
  virtual bool ShouldGiveWayToRenderer() const = 0;
};

// The X server's shared memory where it can take it and SDL_RENDER_DRIVER names no renderer,
// SDL's renderer otherwise; null with `error` set when the window cannot be drawn into at all.
std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, std::string* error);
// SDL's renderer alone.
std::unique_ptr<Presenter> OpenRendererPresenter(SDL_Window* window, std::string* error);

}  // namespace window
