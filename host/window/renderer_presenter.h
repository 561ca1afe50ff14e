// SPDX-License-Identifier: GPL-2.0-or-later
// The picture through SDL's renderer, for when the X server cannot share memory with this
// process (another machine's display, another window system, or a renderer asked for by name):
// the scaled picture is kept here, its changed rows go into a streaming texture, and each present
// draws the whole window, for a renderer's back buffer is undefined after a present.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window/presenter.h"

namespace window {

class RendererPresenter : public Presenter {
 public:
  // Null with `error` set when SDL has no renderer for the window.
  static std::unique_ptr<RendererPresenter> Open(SDL_Window* window, std::string* error);
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  void OutputSize(int* width, int* height) const override;
  bool NoteEvent(const SDL_Event&) override { return false; }
  bool MakeOutput(int width, int height) override;
  std::uint32_t* pixels() override { return pixels_.empty() ? nullptr : pixels_.data(); }
  std::ptrdiff_t stride() const override { return width_; }
  void WaitUntilWritable() override {}
  void Present(const PresentRequest& request) override;
  bool ShouldGiveWayToRenderer() const override { return false; }

 private:
  RendererPresenter(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer) {}

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_;  // the scaled picture, as the texture is to hold it
  int width_ = 0;
  int height_ = 0;
};

}  // namespace window
