// The picture in an SDL window on an X11 display, scaled by the X server: the frame goes over in
// shared memory and the server's RENDER extension scales it nearest-neighbour into the window's
// 4:3 place, as a graphics card would, so that showing a frame costs this process one copy of it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>

namespace window {

class X11Picture {
 public:
  // Null when the window is not on X11 or the server lacks MIT-SHM or RENDER or a 32-bit
  // 0x00RRGGBB visual.
  static std::unique_ptr<X11Picture> Open(SDL_Window* window);
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // Takes a picture of width x height pixels (0x00RRGGBB) for the next Draw, of which only the
  // rows marked 1 in `rows` are new unless the size changed; false when no shared image of that
  // size could be made (the server is on another machine).
  bool SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                  std::span<const std::uint8_t> rows);
  // Draws the picture (or black before the first) into the window, letterboxed at 4:3.
  void Draw();

 private:
  struct Server;
  explicit X11Picture(std::unique_ptr<Server> server);
  bool MakeImage(int width, int height);
  void FreeImage();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Server> server_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace window
