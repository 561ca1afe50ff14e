// The window: a resizable SDL window titled VORNASK whose renderer shows the newest frame at 4:3,
// letterboxed and scaled nearest-neighbour. It never waits for the display's refresh: machine
// time paces the frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/window/x11_picture.h"

namespace window {

class WindowDisplay {
 public:
  static constexpr int kDefaultWidth = 960;
  static constexpr int kDefaultHeight = 720;

  WindowDisplay() = default;
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Opens the window, black; false with `error` set when it cannot be made. SDL's video
  // subsystem must be initialised.
  bool Open(std::string* error);

  // Takes a picture of width x height pixels (0x00RRGGBB) for the next Draw; of a picture of the
  // same size as the last, only the rows marked 1 in `rows` are new.
  void SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                  std::span<const std::uint8_t> rows);
  // Draws the picture (or black before the first) into the window and shows it.
  void Draw();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  SDL_Window* sdl_window() const { return window_; }

 private:
  // SDL's renderer, for when the X server cannot scale the picture.
  bool OpenRenderer(std::string* error);

  SDL_Window* window_ = nullptr;
  // On X11 the server scales the picture; elsewhere SDL's renderer does.
  std::unique_ptr<X11Picture> x11_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
};

}  // namespace window
