// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's renderer, without vsync, and SDL's own software renderer where OpenGL would run on the
// CPU anyway.
#include "host/window/renderer_presenter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace window {
namespace {

// True when the renderer draws through OpenGL on the CPU (llvmpipe and its kin, as on a virtual
// X server or a machine without a graphics driver): SDL's own software renderer does the same
// for a fraction of the cost there.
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

std::unique_ptr<RendererPresenter> RendererPresenter::Open(SDL_Window* window, std::string* error) {
  const bool renderer_chosen = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  // No vsync: a present must not block, or the 70 Hz and 57 Hz modes would follow the monitor.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer != nullptr && !renderer_chosen && DrawsWithSoftwareOpenGl(renderer)) {
    SDL_DestroyRenderer(renderer);
    // The window's pixels then go straight to the X server, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = nullptr;
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<RendererPresenter>(new RendererPresenter(window, renderer));
}

RendererPresenter::~RendererPresenter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::OutputSize(int* width, int* height) const {
  SDL_GetWindowSizeInPixels(window_, width, height);
}

bool RendererPresenter::MakeOutput(int width, int height) {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  pixels_.clear();
  width_ = height_ = 0;
  // RGB888 is a 32-bit 0x00RRGGBB word in host order, the scaler's own layout.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (texture_ == nullptr) {
    std::fprintf(stderr, "vornask: cannot make a %dx%d picture: %s\n", width, height,
                 SDL_GetError());
    return false;
  }
  pixels_.assign(static_cast<std::size_t>(width) * height, 0);
  width_ = width;
  height_ = height;
  return true;
}

void RendererPresenter::Present(const PresentRequest& request) {
  const host::PictureRect& place = request.place;
  const bool shown = request.has_picture && texture_ != nullptr && place.width == width_ &&
                     place.height == height_;
  if (shown) {
    const host::RowSpan rows = request.whole ? host::RowSpan{0, height_} : request.rows;
    if (!rows.empty()) {
      const SDL_Rect changed{0, rows.first, width_, rows.end - rows.first};
      SDL_UpdateTexture(texture_, &changed,
                        pixels_.data() + static_cast<std::size_t>(rows.first) * width_,
                        width_ * static_cast<int>(sizeof(std::uint32_t)));
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown) {
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace window
