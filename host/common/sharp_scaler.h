// SPDX-License-Identifier: GPL-2.0-or-later
// The sharp scaler shared by every host: a picture of machine dots to any output size, each output
// pixel the mean of the dots its area covers. Magnified, a dot spans the largest whole number of
// pixels that fits and shares at most one pixel with each neighbour, and every dot gives the same
// light wherever it lies, so a character looks the same at every place on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/common/picture_placement.h"

namespace host {

struct RowSpan {
  int first = 0;
  int end = 0;  // one past the last
  bool empty() const { return end <= first; }
  bool operator==(const RowSpan&) const = default;
};

class SharpScaler {
 public:
  // The weights of one output pixel add up to this.
  static constexpr int kWholeWeight = 256;

  // Pictures of source_width x source_height pixels (0x00RRGGBB) to output_width x output_height;
  // every size at least 1.
  SharpScaler(int source_width, int source_height, int output_width, int output_height);

  int source_width() const { return source_width_; }
  int source_height() const { return source_height_; }
  int output_width() const { return output_width_; }
  int output_height() const { return output_height_; }

  // Scales the whole picture: `source` holds source_width x source_height pixels row after row;
  // `output` has rows `output_stride` pixels apart.
  void Scale(const std::uint32_t* source, std::uint32_t* output, std::ptrdiff_t output_stride);
  // Rescales only what the source rows marked non-zero in `changed_rows` reach; the rest of
  // `output` must still hold the last call's result. Before any Scale, or with `changed_rows` not
  // one entry a source row, the whole picture is scaled. Returns the output rows rewritten.
  RowSpan ScaleChangedRows(const std::uint32_t* source, std::span<const std::uint8_t> changed_rows,
                           std::uint32_t* output, std::ptrdiff_t output_stride);

 private:
  // How the dots of one axis share out over its output pixels: output pixel i takes
  // taps[first_tap[i] .. first_tap[i + 1]).
  struct Tap {
    int source = 0;
    int weight = 0;  // in 1/kWholeWeight of the output pixel
  };
  struct Axis {
    Axis(int source_size, int output_size);
    std::vector<int> first_tap;
    std::vector<Tap> taps;
    std::vector<RowSpan> reach;  // by source index: the output pixels it has a share of
    bool at_most_two_taps = true;
  };

  void ScaleSourceRow(const std::uint32_t* source_row, int row);
  void ScaleAcrossTwoTaps(const std::uint32_t* source_row, std::uint32_t* out);
  void ScaleAcrossManyTaps(const std::uint32_t* source_row, std::uint32_t* out);
  void ComposeOutputRow(int row, std::uint32_t* output_row);

  int source_width_;
  int source_height_;
  int output_width_;
  int output_height_;
  Axis across_;
  Axis down_;
  // The two-tap form of `across_`: output pixel i is (1 - w) of dot left[i] and w of dot right[i],
  // w repeated for each byte of the pixel.
  std::vector<int> left_;
  std::vector<int> right_;
  std::vector<std::uint16_t> right_byte_weights_;
  // The same by groups of four pixels, for byte shuffles: the first dot of each group, and 32
  // byte indexes into its four dots, for the left dots and then the right.
  std::vector<int> chunk_bases_;
  std::vector<std::uint8_t> chunk_masks_;
  // Each source row scaled across, kept so that a changed row is scaled across once.
  std::vector<std::uint32_t> across_rows_;
  bool across_rows_valid_ = false;
  std::vector<std::uint8_t> output_row_marks_;
  std::vector<std::uint16_t> sums_;            // for an output row of more than two source rows
  std::vector<std::uint32_t> scaled_sources_;  // the source rows that across_rows_ hold
  std::vector<std::uint32_t> gathered_;        // a row's left and right dots, pixel by pixel
};

}  // namespace host
