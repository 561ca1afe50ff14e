// The canvas's picture: the frame at the canvas's size, turned into the canvas's byte order.
#include "host/web/canvas_picture.h"

#include <algorithm>

namespace web {
namespace {

// 0x00RRGGBB to the bytes R, G, B, 255 in memory (WebAssembly is little-endian).
std::uint32_t CanvasPixel(std::uint32_t pixel) {
  return 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

}  // namespace

void CanvasPicture::SetOutputSize(int width, int height) {
  if (width == requested_width_ && height == requested_height_) return;
  requested_width_ = std::max(width, 0);
  requested_height_ = std::max(height, 0);
  redraw_ = true;
}

RowSpan CanvasPicture::Update(const pc::Frame& frame, std::span<const std::uint8_t> changed_rows) {
  const bool new_shape = frame.width != source_width_ || frame.height != source_height_;
  if (new_shape || redraw_) {
    source_width_ = frame.width;
    source_height_ = frame.height;
    width_ = frame.width;
    height_ = frame.height;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
  }
  RowSpan span{height_, 0};
  for (int row = 0; row < height_; ++row) {
    const bool changed = redraw_ || new_shape ||
                         (static_cast<std::size_t>(row) < changed_rows.size() && changed_rows[row] != 0);
    if (!changed) continue;
    const std::uint32_t* source = frame.pixels.data() + static_cast<std::size_t>(row) * width_;
    std::uint32_t* output = pixels_.data() + static_cast<std::size_t>(row) * width_;
    for (int x = 0; x < width_; ++x) output[x] = CanvasPixel(source[x]);
    span.first = std::min(span.first, row);
    span.end = row + 1;
  }
  redraw_ = false;
  if (span.end <= span.first) return {0, 0};
  return span;
}

}  // namespace web
