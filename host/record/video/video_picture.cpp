// SPDX-License-Identifier: GPL-2.0-or-later
// The video's picture through the sharp scaler with the BT.709 conversion.
#include "host/record/video/video_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/common/vector_clones.h"

namespace record {
namespace {

// Tells a drawable frame from an empty or short one, which Show turns into black. The cast makes
// the product a size_t, so large sizes do not overflow int.
bool HasPixels(const pc::Frame& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height;
}

// BT.709 weights scaled to 16-bit fractions, with limited range (16-235, 16-240) folded in.
constexpr int kHalf = 1 << 15;
// The chroma midpoint 128 as a 16-bit fraction. It also keeps the sums below positive before they
// are shifted.
constexpr int kMiddle = 128 << 16;
// White gives 16 + ((255 * 56284 + 32768) >> 16) = 16 + 219 = 235, and black gives 16, so no clamp
// is needed before the cast to a byte.
int Luma(int r, int g, int b) {
  return 16 + ((11966 * r + 40254 * g + 4064 * b + kHalf) >> 16);
}
// The three weights add up to zero here and in RedDifference, so any grey comes out as exactly
// 128. Pure blue gives 240 and pure yellow 16, the ends of the range.
int BlueDifference(int r, int g, int b) {
  return (-6596 * r - 22189 * g + 28785 * b + kMiddle + kHalf) >> 16;
}
int RedDifference(int r, int g, int b) {
  return (28785 * r - 26145 * g - 2640 * b + kMiddle + kHalf) >> 16;
}

// 32-bit multiplies vectorise from AVX2 on (SSE2 has none): VECTOR_CLONES.

VECTOR_CLONES void ConvertLumaRow(const std::uint32_t* in, std::uint8_t* out, int width) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = in[x];
    out[x] = static_cast<std::uint8_t>(Luma(static_cast<int>(pixel >> 16 & 0xFF),
                                            static_cast<int>(pixel >> 8 & 0xFF),
                                            static_cast<int>(pixel & 0xFF)));
  }
}

// Works on sums of four pixels instead of means, so rounding happens once, at the end. The sums
// are four times too large, hence the offsets times 4 and a shift of 18 instead of 16. One pure
// blue pixel among three black ones gives a blue difference of 156. Both input rows must hold 2 *
// chroma_width pixels.
VECTOR_CLONES void ConvertChromaRow(const std::uint32_t* top, const std::uint32_t* bottom,
                                    std::uint8_t* out_blue, std::uint8_t* out_red,
                                    int chroma_width) {
  for (int cx = 0; cx < chroma_width; ++cx) {
    const std::uint32_t a = top[2 * cx], b = top[2 * cx + 1];
    const std::uint32_t c = bottom[2 * cx], d = bottom[2 * cx + 1];
    const int r =
        static_cast<int>((a >> 16 & 0xFF) + (b >> 16 & 0xFF) + (c >> 16 & 0xFF) + (d >> 16 & 0xFF));
    const int g =
        static_cast<int>((a >> 8 & 0xFF) + (b >> 8 & 0xFF) + (c >> 8 & 0xFF) + (d >> 8 & 0xFF));
    const int bl = static_cast<int>((a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF));
    out_blue[cx] = static_cast<std::uint8_t>(
        (-6596 * r - 22189 * g + 28785 * bl + 4 * (kMiddle + kHalf)) >> 18);
    out_red[cx] = static_cast<std::uint8_t>(
        (28785 * r - 26145 * g - 2640 * bl + 4 * (kMiddle + kHalf)) >> 18);
  }
}

}  // namespace

// The planes lie one after another: a 4 by 2 picture takes 12 bytes, 8 of luma, then 2 of each
// chroma. Both sizes must be even for this to come out whole.
YuvPicture::YuvPicture(int picture_width, int picture_height)
    : width(picture_width),
      height(picture_height),
      planes(static_cast<std::size_t>(picture_width) * picture_height * 3 / 2) {
  std::fill(planes.begin(), planes.end(), 0);
  const auto luma = static_cast<std::size_t>(picture_width) * picture_height;
  std::fill(planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(luma), 16);  // black
  // Neutral chroma: with 0 here the black picture would be tinted.
  std::fill(planes.begin() + static_cast<std::ptrdiff_t>(luma), planes.end(), 128);
}

// Gives one colour the same levels that ConvertRows gives a flat area of it, since four equal
// pixels only scale the chroma sum by 4 before the longer shift.
YuvLevels ToYuv(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF);
  const int g = static_cast<int>(rgb >> 8 & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  return {static_cast<std::uint8_t>(Luma(r, g, b)),
          static_cast<std::uint8_t>(BlueDifference(r, g, b)),
          static_cast<std::uint8_t>(RedDifference(r, g, b))};
}

// Starts out black in both forms, so bytes() can be sent before the first Show. The YUV planes
// stay empty when the format does not use them.
VideoPicture::VideoPicture(int width, int height, RawPictureFormat format)
    : width_(width),
      height_(height),
      format_(format),
      rgb_(static_cast<std::size_t>(width) * height, 0),
      yuv_(format == RawPictureFormat::kI420 ? width : 0,
           format == RawPictureFormat::kI420 ? height : 0) {}

std::span<const std::uint8_t> VideoPicture::bytes() const {
  static_assert(std::endian::native == std::endian::little, "0x00RRGGBB words as B, G, R, 0");
  if (format_ == RawPictureFormat::kI420) return yuv_.bytes();
  // A view of the scaler's target itself, with no copy, so the next Show changes what it holds.
  return {reinterpret_cast<const std::uint8_t*>(rgb_.data()), rgb_.size() * sizeof(std::uint32_t)};
}

void VideoPicture::Show(const pc::Frame& frame) {
  if (!HasPixels(frame)) {
    // Dropping the scaler forces a full redraw at the next real frame. If it stayed, a frame of
    // the same size would redraw only its changed rows and leave the others black.
    scaler_.reset();
    std::fill(rgb_.begin(), rgb_.end(), 0);
    ConvertRows({0, height_});
    return;
  }
  // With a new source size, the rows already in rgb_ belong to another scaling, so the whole
  // picture is drawn and the changed rows are ignored.
  if (!scaler_ || scaler_->source_width() != frame.width ||
      scaler_->source_height() != frame.height) {
    scaler_.emplace(frame.width, frame.height, width_, height_);
    scaler_->Scale(frame.pixels.data(), rgb_.data(), width_);
    ConvertRows({0, height_});
    return;
  }
  // Without the frame's changed rows every row counts as changed.
  std::vector<std::uint8_t> all;
  std::span<const std::uint8_t> changed = frame.rows_changed;
  if (changed.size() != static_cast<std::size_t>(frame.height)) {
    all.assign(static_cast<std::size_t>(frame.height), 1);
    // The span points into `all`, which is declared outside this block so that it lives through
    // the call below.
    changed = all;
  }
  // Rows that are not redrawn keep what earlier frames left in rgb_ and in the planes; only the
  // span the scaler returns is converted.
  ConvertRows(scaler_->ScaleChangedRows(frame.pixels.data(), changed, rgb_.data(), width_));
}

void VideoPicture::ConvertRows(host::RowSpan rows) {
  // For kBgr0 the scaled pixels are sent as they are, and the planes are empty, so nothing may be
  // written to them.
  if (format_ != RawPictureFormat::kI420 || rows.empty()) return;
  const auto luma_size = static_cast<std::size_t>(width_) * height_;
  std::uint8_t* luma = yuv_.planes.data();
  std::uint8_t* blue = luma + luma_size;
  std::uint8_t* red = blue + luma_size / 4;
  // Plain loops without branches, which the compiler vectorises: a whole picture is converted
  // whenever a frame changes every row.
  for (int y = rows.first; y < rows.end; ++y) {
    ConvertLumaRow(rgb_.data() + static_cast<std::size_t>(y) * width_,
                   luma + static_cast<std::size_t>(y) * width_, width_);
  }
  // Each chroma sample is that of the mean of the four pixels it covers (the differences are
  // linear in the colour, so this is the mean of their differences, rounded once).
  const int chroma_width = width_ / 2;
  // Rounds outwards to whole pairs of rows: for rows 3 up to but not including 5, cy runs over 1
  // and 2 and reads rows 2 to 5. A pair with just one changed row still needs a new mean.
  for (int cy = rows.first / 2; cy < (rows.end + 1) / 2; ++cy) {
    const std::uint32_t* top = rgb_.data() + static_cast<std::size_t>(2 * cy) * width_;
    // Stays inside rgb_ for the last pair because the height is even.
    const std::uint32_t* bottom = top + width_;
    std::uint8_t* out_blue = blue + static_cast<std::size_t>(cy) * chroma_width;
    std::uint8_t* out_red = red + static_cast<std::size_t>(cy) * chroma_width;
    ConvertChromaRow(top, bottom, out_blue, out_red, chroma_width);
  }
}

}  // namespace record
