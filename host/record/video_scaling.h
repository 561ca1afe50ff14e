// Frames of the machine turned into pictures of another size: nearest-neighbour into the video's
// 4:2:0 YUV planes (sharp pixels, and no colour conversion left for the encoder to do), and
// box-filtered into RGB for thumbnails (legible text at a third of the size).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// Scales frames to a fixed size into a picture of its own, black until the first frame.
class NearestScaler {
 public:
  NearestScaler(int width, int height);
  // Makes the picture show `frame`; a frame without pixels gives black.
  void Scale(const pc::Frame& frame);
  const YuvPicture& picture() const { return picture_; }

 private:
  void MapColumns(int source_width);
  // Marks the rows that differ from the last frame's and keeps them; false if none does.
  bool FindChangedRows(const pc::Frame& frame);
  void ConvertRow(const pc::Frame& frame, int row);

  YuvPicture picture_;
  int source_width_ = -1;
  std::vector<int> source_columns_;  // by output column
  // The last frame's pixels, and which rows of this frame differ from them.
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<std::uint32_t> last_pixels_;
  std::vector<std::uint8_t> changed_rows_;
  // The frame's pixels converted, plane by plane.
  std::vector<std::uint8_t> source_luma_;
  std::vector<std::uint8_t> source_blue_;
  std::vector<std::uint8_t> source_red_;
};

// Each output pixel is the mean of the source pixels its area covers. `rgb` holds width x height
// x 3 bytes.
void ScaleBox(const pc::Frame& frame, int width, int height, std::span<std::uint8_t> rgb);

}  // namespace record
