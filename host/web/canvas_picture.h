// SPDX-License-Identifier: GPL-2.0-or-later
// The picture as the canvas shows it: the machine's frame scaled sharply to the canvas's device
// pixels by the shared scaler, in the byte order the canvas takes (R, G, B, A); only the rows
// that a change reaches are redone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/common/sharp_scaler.h"
#include "pc/core/observer.h"

namespace web {

class CanvasPicture {
 public:
  // The canvas's size in device pixels; 0 x 0 draws the frame at its own dot size.
  void SetOutputSize(int width, int height);
  bool needs_redraw() const { return redraw_; }

  // Brings the picture up to `frame`, whose rows marked in `changed_rows` differ from the frame
  // given last; returns the rows of the picture that were rewritten.
  host::RowSpan Update(const pc::Frame& frame, std::span<const std::uint8_t> changed_rows);

  const std::uint8_t* rgba() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Reshape(const pc::Frame& frame);

  int requested_width_ = 0;
  int requested_height_ = 0;
  int width_ = 0;
  int height_ = 0;
  int source_width_ = 0;
  int source_height_ = 0;
  bool redraw_ = true;
  // The frame in the canvas's byte order: the scaler blends each byte on its own, so it scales
  // these as they are, and the opaque alpha stays opaque.
  std::vector<std::uint32_t> source_;
  std::optional<host::SharpScaler> scaler_;  // none at the frame's own size
  std::vector<std::uint32_t> scaled_;
};

}  // namespace web
