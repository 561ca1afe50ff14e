// SPDX-License-Identifier: GPL-2.0-or-later
// The canvas's picture: the changed rows of the frame into the canvas's byte order, then scaled.
#include "host/web/canvas_picture.h"

#include <algorithm>

namespace web {
namespace {

// 0x00RRGGBB to the bytes R, G, B, 255 in memory (WebAssembly is little-endian).
std::uint32_t CanvasPixel(std::uint32_t pixel) {
  // The source's top byte is dropped and alpha is forced opaque: 0x00112233 becomes 0xFF332211,
  // which lies in memory as 11 22 33 FF.
  return 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

}  // namespace

void CanvasPicture::SetOutputSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // One zero side clears both, so Reshape can tell a requested size from none by the width alone.
  if (width == 0 || height == 0) width = height = 0;
  if (width == requested_width_ && height == requested_height_) return;
  requested_width_ = width;
  requested_height_ = height;
  // Only the flag is set here; the buffers and width_ and height_ keep their old size until the
  // next Update reshapes them.
  redraw_ = true;
}

const std::uint8_t* CanvasPicture::rgba() const {
  const std::vector<std::uint32_t>& pixels = scaler_ ? scaled_ : source_;
  return reinterpret_cast<const std::uint8_t*>(pixels.data());
}

void CanvasPicture::Reshape(const pc::Frame& frame) {
  source_width_ = frame.width;
  source_height_ = frame.height;
  // Opaque black until Update converts the rows. The cast comes first so that the product is taken
  // in size_t.
  source_.assign(static_cast<std::size_t>(frame.width) * frame.height, 0xFF000000u);
  // With no scaler, rgba() hands out source_ instead of scaled_, so the scaler's presence must
  // match the size set below.
  scaler_.reset();
  if (requested_width_ > 0) {
    width_ = requested_width_;
    height_ = requested_height_;
    scaler_.emplace(frame.width, frame.height, width_, height_);
    scaled_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
  } else {
    width_ = frame.width;
    height_ = frame.height;
    scaled_.clear();
  }
}

host::RowSpan CanvasPicture::Update(const pc::Frame& frame,
                                    std::span<const std::uint8_t> changed_rows) {
  if (frame.width <= 0 || frame.height <= 0) return {};
  // A row list of another length than the frame's height also forces a full redo, which keeps
  // changed_rows[row] below within bounds.
  const bool whole = redraw_ || frame.width != source_width_ || frame.height != source_height_ ||
                     changed_rows.size() != static_cast<std::size_t>(frame.height);
  if (whole) Reshape(frame);
  redraw_ = false;
  // Starts inverted so that min and row + 1 grow it from nothing: changed rows 3 and 7 give first
  // 3 and end 8, the unchanged rows between them included.
  host::RowSpan changed{frame.height, 0};
  for (int row = 0; row < frame.height; ++row) {
    if (!whole && changed_rows[row] == 0) continue;
    const std::size_t start = static_cast<std::size_t>(row) * frame.width;
    std::transform(frame.pixels.begin() + start, frame.pixels.begin() + start + frame.width,
                   source_.begin() + start, CanvasPixel);
    changed.first = std::min(changed.first, row);
    changed.end = row + 1;
  }
  if (!scaler_) return changed.empty() ? host::RowSpan{} : changed;
  // After Reshape scaled_ holds only black, so the whole picture is scaled, whatever changed_rows
  // says.
  if (whole) {
    scaler_->Scale(source_.data(), scaled_.data(), width_);
    return {0, height_};
  }
  if (changed.empty()) return {};
  return scaler_->ScaleChangedRows(source_.data(), changed_rows, scaled_.data(), width_);
}

}  // namespace web
