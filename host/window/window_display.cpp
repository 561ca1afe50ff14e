// SDL window, renderer and one streaming texture the size of the active area.
#include "host/window/window_display.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "host/window/picture_placement.h"
#include "host/window/row_band.h"

namespace window {
namespace {

// True when the renderer draws through OpenGL on the CPU (llvmpipe and its kin, as on a virtual
// X server or a machine without a graphics driver): SDL's own software renderer does the same
// scaling for a fraction of the cost there.
bool DrawsWithSoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  const std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = get_string(kGlRenderer);
  if (text == nullptr) return false;
  std::string gl_renderer(reinterpret_cast<const char*>(text));
  std::transform(gl_renderer.begin(), gl_renderer.end(), gl_renderer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "software", "swrast"}) {
    if (gl_renderer.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  x11_.reset();  // before its window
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
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr) x11_ = X11Picture::Open(window_);
  if (!x11_ && !OpenRenderer(error)) return false;
  Draw();
  return true;
}

bool WindowDisplay::OpenRenderer(std::string* error) {
  const bool renderer_chosen = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  // No vsync: a present must not block, or the 70 Hz and 57 Hz modes would follow the monitor.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && !renderer_chosen && DrawsWithSoftwareOpenGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    // The window's pixels then go straight to the X server, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

void WindowDisplay::SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                               std::span<const std::uint8_t> rows) {
  if (x11_) {
    if (x11_->SetPicture(width, height, pixels, rows)) return;
    // The server would not share memory after all (a display on another machine): SDL draws.
    x11_.reset();
    std::string error;
    if (!OpenRenderer(&error)) {
      std::fprintf(stderr, "vornask: %s\n", error.c_str());
      return;
    }
  }
  if (renderer_ == nullptr) return;
  if (width <= 0 || height <= 0) return;
  RowBand band = ChangedBand(rows, height);
  if (texture_ == nullptr || width != texture_width_ || height != texture_height_) {
    band = {0, height};
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // RGB888 is a 32-bit 0x00RRGGBB word in host order, the frame's own layout.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (texture_ == nullptr) {
      std::fprintf(stderr, "vornask: cannot make a %dx%d picture: %s\n", width, height,
                   SDL_GetError());
      texture_width_ = texture_height_ = 0;
      return;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_width_ = width;
    texture_height_ = height;
  }
  if (band.end <= band.begin) return;
  const SDL_Rect changed{0, band.begin, width, band.end - band.begin};
  SDL_UpdateTexture(texture_, &changed,
                    pixels.data() + static_cast<std::size_t>(band.begin) * width,
                    width * static_cast<int>(sizeof(Uint32)));
}

void WindowDisplay::Draw() {
  if (x11_) {
    x11_->Draw();
    return;
  }
  if (renderer_ == nullptr) return;
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const PictureRect place = PlacePicture(output_width, output_height);
  // Bars to clear only when the picture leaves some of the window uncovered.
  if (texture_ == nullptr || place.width != output_width || place.height != output_height) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (texture_ != nullptr) {
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    std::fprintf(stderr, "vornask: cannot change to %s: %s\n",
                 fullscreen ? "a window" : "fullscreen", SDL_GetError());
}

void WindowDisplay::SetTitle(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace window
