// SPDX-License-Identifier: GPL-2.0-or-later
// The one place that chooses how the window draws.
#include "host/window/presenter.h"

#include "host/window/renderer_presenter.h"
#include "host/window/x11_presenter.h"

namespace window {

std::unique_ptr<Presenter> OpenPresenter(SDL_Window* window, std::string* error) {
  if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr) {
    if (auto shared = X11Presenter::Open(window)) return shared;
  }
  return OpenRendererPresenter(window, error);
}

std::unique_ptr<Presenter> OpenRendererPresenter(SDL_Window* window, std::string* error) {
  return RendererPresenter::Open(window, error);
}

}  // namespace window
