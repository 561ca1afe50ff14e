// SPDX-License-Identifier: GPL-2.0-or-later
// SDL window; the picture scaled into its presenter's store and shown by it.
#include "host/window/window_display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/window_icon.h"

namespace window {
namespace {

host::RowSpan Union(host::RowSpan a, host::RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (window_ != nullptr) SDL_DelEventWatch(&WindowDisplay::WatchWindowEvents, this);
  presenter_.reset();  // before its window
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowDisplay::Open(std::string* error) {
  window_ =
      SDL_CreateWindow("VORNASK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                       kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_AddEventWatch(&WindowDisplay::WatchWindowEvents, this);
  own_fullscreen_ = X11Fullscreen(window_);
  ShowIcon();
  presenter_ = OpenPresenter(window_, error);
  if (!presenter_) return false;
  // After the renderer, which may make the window anew.
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  Draw();
  return true;
}

int WindowDisplay::WatchWindowEvents(void* display, SDL_Event* event) {
  auto* self = static_cast<WindowDisplay*>(display);
  if (self->presenter_ && self->presenter_->NoteEvent(*event)) self->whole_needed_ = true;
  if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(self->window_) &&
      (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
       event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    self->whole_needed_ = true;
  }
  return 0;
}

void WindowDisplay::ShowIcon() {
  // SDL copies the pixels; the surface only borrows the array for the call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(WindowIcon.data()), WindowIconSize, WindowIconSize, 32,
      WindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // a window without its icon still plays
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

host::PictureRect WindowDisplay::PlaceInWindow() const {
  int width = 0;
  int height = 0;
  presenter_->OutputSize(&width, &height);
  return host::PlaceFourByThree(width, height);
}

void WindowDisplay::SetTimeline(std::optional<TimelineView> timeline) {
  if (timeline == timeline_) return;
  timeline_ = std::move(timeline);
  timeline_changed_ = true;
}

bool WindowDisplay::WantsWholePicture() const {
  if (!scaler_) return false;
  if (timeline_changed_) return true;
  const host::PictureRect place = PlaceInWindow();
  return place.width != place_.width || place.height != place_.height;
}

bool WindowDisplay::MakeOutput(const host::PictureRect& place) {
  if (presenter_->MakeOutput(place.width, place.height)) return true;
  if (!presenter_->ShouldGiveWayToRenderer()) return false;
  // The server would not take a picture that size after all: SDL draws from now on.
  std::string error;
  auto renderer = OpenRendererPresenter(window_, &error);
  if (!renderer) {
    std::fprintf(stderr, "vornask: %s\n", error.c_str());
    return false;
  }
  presenter_ = std::move(renderer);
  return presenter_->MakeOutput(place.width, place.height);
}

void WindowDisplay::SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                               std::span<const std::uint8_t> rows) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  const host::PictureRect place = PlaceInWindow();
  if (place.width <= 0 || place.height <= 0) return;  // minimised to nothing
  presenter_->WaitUntilWritable();                    // before the scaler writes into the store
  const bool same_output = scaler_ && place.width == place_.width && place.height == place_.height;
  const bool same_source =
      same_output && scaler_->source_width() == width && scaler_->source_height() == height;
  // Under a timeline, or where one was, the picture is scaled whole: it is seen only while moving.
  if (same_source && !timeline_ && !timeline_changed_) {
    unshown_rows_ = Union(
        unshown_rows_,
        scaler_->ScaleChangedRows(pixels.data(), rows, presenter_->pixels(), presenter_->stride()));
    return;
  }
  if (!same_output) {
    scaler_.reset();
    place_ = place;
    if (!MakeOutput(place)) return;
  }
  if (!same_source)
    scaler_ = std::make_unique<host::SharpScaler>(width, height, place.width, place.height);
  scaler_->Scale(pixels.data(), presenter_->pixels(), presenter_->stride());
  if (timeline_)
    DrawTimeline(*timeline_, presenter_->pixels(), presenter_->stride(), place.width, place.height);
  timeline_changed_ = false;
  whole_needed_ = true;
}

void WindowDisplay::Draw() {
  const host::PictureRect place = PlaceInWindow();
  if (place.x != place_.x || place.y != place_.y) {
    // The same size elsewhere in a resized window: moved as it is. A new size waits for the
    // picture to be scaled again (WantsWholePicture), black meanwhile.
    if (place.width == place_.width && place.height == place_.height) place_ = place;
    whole_needed_ = true;
  }
  const bool shown = scaler_ && place == place_;
  presenter_->Present({.place = place_,
                       .has_picture = shown,
                       .whole = whole_needed_ || !shown,
                       .rows = unshown_rows_});
  unshown_rows_ = {};
  if (shown) whole_needed_ = false;
}

void WindowDisplay::ToggleFullscreen() {
  // Without a window manager nobody would grant SDL's request: the window covers the screen
  // itself (and leaves it the same way, even if a manager came meanwhile).
  if (own_fullscreen_.active() || (own_fullscreen_.WithoutWindowManager() &&
                                   (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0)) {
    if (!own_fullscreen_.Toggle())
      std::fprintf(stderr, "vornask: cannot change to %s\n",
                   own_fullscreen_.active() ? "a window" : "fullscreen");
    return;
  }
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    std::fprintf(stderr, "vornask: cannot change to %s: %s\n",
                 fullscreen ? "a window" : "fullscreen", SDL_GetError());
}

void WindowDisplay::SetTitle(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace window
