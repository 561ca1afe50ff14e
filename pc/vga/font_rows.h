// SPDX-License-Identifier: GPL-2.0-or-later
// A character map's pattern bytes from plane 2, scan line by scan line: a text line reads one
// scan line of its characters, which then lie in 256 neighbouring bytes instead of one cell of
// plane memory each. Built again only when the map moves or memory in it is written.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga/planar_memory.h"

namespace pc {

class FontRows {
 public:
  static constexpr std::uint32_t kMapSize = 256 * 32;  // plane addresses: 32 scan lines a code

  // Brings the rows up to date with the map at plane address `map_offset` as `memory` holds it.
  void Update(const PlanarMemory& memory, std::uint32_t map_offset) {
    if (!built_ || map_offset != map_offset_ || memory.write_count() != checked_write_count_)
      Refresh(memory, map_offset);
  }
  // The patterns of scan line `row_scan` (0-31) by character code, as last brought up to date.
  const std::uint8_t* Row(int row_scan) const {
    return rows_.data() + static_cast<std::size_t>(row_scan & 31) * 256;
  }
  // Names the patterns as built: a new value whenever a rebuild changes any of them, and never 0,
  // so that equal generations of one map mean equal patterns. (It would wrap only after 2^32
  // changes, and a key lives for two frames.)
  std::uint32_t generation() const { return generation_; }
  // Forgets the rows, so that the next Update builds them (after a checkpoint is loaded, when
  // the memory's counts may have gone back). Keys made before are forgotten too.
  void MarkEmpty() { built_ = false; }

 private:
  void Refresh(const PlanarMemory& memory, std::uint32_t map_offset);

  std::array<std::uint8_t, kMapSize> rows_{};
  std::uint32_t map_offset_ = 0;
  bool built_ = false;
  std::uint32_t generation_ = 0;
  std::uint64_t built_stamp_ = 0;          // the newest write in the map when built
  std::uint64_t checked_write_count_ = 0;  // the memory's count of writes when last found current
};

}  // namespace pc
