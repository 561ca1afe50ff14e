// SPDX-License-Identifier: GPL-2.0-or-later
// The window: a resizable SDL window titled VORNASK that shows the newest frame at 4:3,
// letterboxed, scaled sharp in this process by the shared scaler and presented unscaled, only
// the rows that changed. It never waits for the display's refresh: machine time paces the frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/common/picture_placement.h"
#include "host/common/sharp_scaler.h"
#include "host/window/presenter.h"
#include "host/window/timeline_overlay.h"
#include "host/window/x11_fullscreen.h"

namespace window {

class WindowDisplay {
 public:
  static constexpr int kDefaultWidth = 960;
  static constexpr int kDefaultHeight = 720;
  // The least size a window manager lets the user give it: the lowest mode's dots, one pixel
  // each. Without a manager any size can still come, down to 1 x 1, and is shown as well as fits.
  static constexpr int kMinimumWidth = 320;
  static constexpr int kMinimumHeight = 240;

  WindowDisplay() = default;
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Opens the window, black, with the program's icon; false with `error` set when it cannot be
  // made. SDL's video subsystem must be initialised.
  bool Open(std::string* error);

  // Takes a picture of width x height pixels (0x00RRGGBB) for the next Draw; of a picture of the
  // same size as the last, only the rows marked non-zero in `rows` are new.
  void SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                  std::span<const std::uint8_t> rows);
  // True when the window's size or the timeline over the picture changed since the last picture:
  // it must be scaled again whole, from the next SetPicture of any rows.
  bool WantsWholePicture() const;
  // The timeline to draw over the picture from the next SetPicture on, or none.
  void SetTimeline(std::optional<TimelineView> timeline);
  // Shows what changed since the last Draw, or everything after the window was uncovered or
  // resized (or black before the first picture).
  void Draw();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  SDL_Window* sdl_window() const { return window_; }

 private:
  // The program's icon in the title bar and the task switcher.
  void ShowIcon();
  // The 4:3 place in the window's pixels as they are now.
  host::PictureRect PlaceInWindow() const;
  // The presenter's store at `place`'s size, from SDL's renderer if the presenter cannot.
  bool MakeOutput(const host::PictureRect& place);
  // Notes the window's uncovering and resizing as SDL hears of them.
  static int WatchWindowEvents(void* display, SDL_Event* event);

  SDL_Window* window_ = nullptr;
  X11Fullscreen own_fullscreen_{nullptr};
  std::unique_ptr<Presenter> presenter_;

  std::unique_ptr<host::SharpScaler> scaler_;
  host::PictureRect place_;     // where the scaled picture goes
  host::RowSpan unshown_rows_;  // output rows scaled since the last Draw
  bool whole_needed_ = true;    // the next Draw shows everything, bars too
  std::optional<TimelineView> timeline_;
  bool timeline_changed_ = false;  // the picture under the old one must be scaled again
};

}  // namespace window
