// The picture as the canvas shows it: the machine's frame scaled sharply to the canvas's device
// pixels, as the RGBA bytes the canvas takes; only the rows that a change reaches are redone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/core/observer.h"

namespace web {

struct RowSpan {
  int first = 0;
  int end = 0;
};

class CanvasPicture {
 public:
  // The canvas's size in device pixels; 0 x 0 draws the frame at its own dot size.
  void SetOutputSize(int width, int height);
  bool needs_redraw() const { return redraw_; }

  // Brings the picture up to `frame`, whose rows marked in `changed_rows` differ from the frame
  // given last; returns the rows of the picture that were rewritten.
  RowSpan Update(const pc::Frame& frame, std::span<const std::uint8_t> changed_rows);

  const std::uint8_t* rgba() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int requested_width_ = 0;
  int requested_height_ = 0;
  int width_ = 0;
  int height_ = 0;
  int source_width_ = 0;
  int source_height_ = 0;
  bool redraw_ = true;
  std::vector<std::uint32_t> pixels_;  // as the canvas lays out bytes: R, G, B, A
};

}  // namespace web
