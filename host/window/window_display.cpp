// SPDX-License-Identifier: GPL-2.0-or-later
// SDL window; the picture scaled into a shared X image, or into a texture of SDL's renderer
// where the server cannot share memory.
#include "host/window/window_display.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "data/window_icon.h"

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

host::RowSpan Union(host::RowSpan a, host::RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (window_ != nullptr) SDL_DelEventWatch(&WindowDisplay::WatchWindowEvents, this);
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
  SDL_AddEventWatch(&WindowDisplay::WatchWindowEvents, this);
  own_fullscreen_ = X11Fullscreen(window_);
  ShowIcon();
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr) x11_ = X11Picture::Open(window_);
  if (!x11_ && !OpenRenderer(error)) return false;
  Draw();
  return true;
}

int WindowDisplay::WatchWindowEvents(void* display, SDL_Event* event) {
  auto* self = static_cast<WindowDisplay*>(display);
  if (event->type == SDL_SYSWMEVENT && self->x11_) {
    const int width = self->x11_->window_width();
    const int height = self->x11_->window_height();
    self->x11_->NoteEvent(*event->syswm.msg);
    if (width != self->x11_->window_width() || height != self->x11_->window_height())
      self->whole_needed_ = true;
  }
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

void WindowDisplay::OutputSize(int* width, int* height) const {
  if (x11_ && x11_->window_width() > 0) {
    *width = x11_->window_width();
    *height = x11_->window_height();
  } else {
    SDL_GetWindowSizeInPixels(window_, width, height);
  }
}

host::PictureRect WindowDisplay::PlaceInWindow() const {
  int width = 0;
  int height = 0;
  OutputSize(&width, &height);
  return host::PlaceFourByThree(width, height);
}

bool WindowDisplay::WantsWholePicture() const {
  if (!scaler_) return false;
  const host::PictureRect place = PlaceInWindow();
  return place.width != place_.width || place.height != place_.height;
}

bool WindowDisplay::MakeOutput(const host::PictureRect& place) {
  if (x11_) {
    if (x11_->MakeImage(place.width, place.height)) return true;
    // The server would not take an image that size after all: SDL draws.
    x11_.reset();
    std::string error;
    if (!OpenRenderer(&error)) {
      std::fprintf(stderr, "vornask: %s\n", error.c_str());
      return false;
    }
  }
  if (renderer_ == nullptr) return false;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // RGB888 is a 32-bit 0x00RRGGBB word in host order, the scaler's own layout.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               place.width, place.height);
  if (texture_ == nullptr) {
    std::fprintf(stderr, "vornask: cannot make a %dx%d picture: %s\n", place.width, place.height,
                 SDL_GetError());
    return false;
  }
  texture_pixels_.assign(static_cast<std::size_t>(place.width) * place.height, 0);
  return true;
}

std::uint32_t* WindowDisplay::OutputPixels() {
  return x11_ ? x11_->pixels() : texture_pixels_.data();
}

std::ptrdiff_t WindowDisplay::OutputStride() const {
  return x11_ ? x11_->stride() : place_.width;
}

void WindowDisplay::SetPicture(int width, int height, std::span<const std::uint32_t> pixels,
                               std::span<const std::uint8_t> rows) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  const host::PictureRect place = PlaceInWindow();
  if (place.width <= 0 || place.height <= 0) return;  // minimised to nothing
  if (x11_) x11_->WaitUntilRead();  // before the scaler writes into the shared image
  const bool same_output = scaler_ && place.width == place_.width && place.height == place_.height;
  if (same_output && scaler_->source_width() == width && scaler_->source_height() == height) {
    unshown_rows_ = Union(unshown_rows_, scaler_->ScaleChangedRows(pixels.data(), rows,
                                                                   OutputPixels(), OutputStride()));
    return;
  }
  if (!same_output) {
    scaler_.reset();
    place_ = place;
    if (!MakeOutput(place)) return;
  }
  scaler_ = std::make_unique<host::SharpScaler>(width, height, place.width, place.height);
  scaler_->Scale(pixels.data(), OutputPixels(), OutputStride());
  whole_needed_ = true;
}

void WindowDisplay::Draw() {
  int output_width = 0;
  int output_height = 0;
  OutputSize(&output_width, &output_height);
  const host::PictureRect place = PlaceInWindow();
  if (place.x != place_.x || place.y != place_.y) {
    // The same size elsewhere in a resized window: moved as it is. A new size waits for the
    // picture to be scaled again (WantsWholePicture), black meanwhile.
    if (place.width == place_.width && place.height == place_.height) place_ = place;
    whole_needed_ = true;
  }
  const bool shown = scaler_ && place == place_;
  if (renderer_ != nullptr) {
    DrawWithRenderer();
  } else if (x11_) {
    if (whole_needed_ || !shown) {
      x11_->ClearAround(shown ? place_ : host::PictureRect{}, output_width, output_height);
      if (shown) x11_->Present(place_, {0, place_.height});
    } else {
      x11_->Present(place_, unshown_rows_);
    }
    x11_->Flush();
  }
  unshown_rows_ = {};
  if (shown) whole_needed_ = false;
}

void WindowDisplay::DrawWithRenderer() {
  const bool shown = scaler_ && texture_ != nullptr && place_ == PlaceInWindow();
  if (shown) {
    const host::RowSpan rows = whole_needed_ ? host::RowSpan{0, place_.height} : unshown_rows_;
    if (!rows.empty()) {
      const SDL_Rect changed{0, rows.first, place_.width, rows.end - rows.first};
      SDL_UpdateTexture(
          texture_, &changed,
          texture_pixels_.data() + static_cast<std::size_t>(rows.first) * place_.width,
          place_.width * static_cast<int>(sizeof(std::uint32_t)));
    }
  }
  // A renderer's back buffer is undefined after a present: the whole window each time.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown) {
    const SDL_Rect target{place_.x, place_.y, place_.width, place_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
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
