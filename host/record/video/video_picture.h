// SPDX-License-Identifier: GPL-2.0-or-later
// Frames of the machine turned into the video's picture: sharp, with the 4:2:0 YUV conversion
// for lossy codecs done here, not left to the encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/common/sharp_scaler.h"
#include "host/record/video/raw_picture_stream.h"
#include "pc/core/observer.h"

namespace record {

// One video picture: a luma plane of width x height and two chroma planes of half that each
// way, in that order (I420), BT.709 with limited range.
struct YuvPicture {
  YuvPicture(int picture_width, int picture_height);
  std::span<const std::uint8_t> bytes() const { return planes; }

  int width;
  int height;
  std::vector<std::uint8_t> planes;
};

// The BT.709 limited-range levels of one colour.
struct YuvLevels {
  std::uint8_t y, cb, cr;
};
YuvLevels ToYuv(std::uint32_t rgb);

// The video's picture: the frame on display through the window's sharp scaler, as RGB (the
// lossless form, 0x00RRGGBB words) or converted to I420. Only the rows a frame changed are
// scaled and converted again: a text screen changes in its cursor line, the intro in its band.
class VideoPicture {
 public:
  VideoPicture(int width, int height, RawPictureFormat format);
  // Makes the picture show `frame` (its rows_changed, when given, say what it changed since the
  // frame shown before); a frame without pixels gives black.
  void Show(const pc::Frame& frame);
  // The picture in its format.
  std::span<const std::uint8_t> bytes() const;

 private:
  void ConvertRows(host::RowSpan rows);

  int width_;
  int height_;
  RawPictureFormat format_;
  std::optional<host::SharpScaler> scaler_;
  std::vector<std::uint32_t> rgb_;
  YuvPicture yuv_;
};

}  // namespace record
