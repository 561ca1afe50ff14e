// SPDX-License-Identifier: GPL-2.0-or-later
// Keeping a character map's rows current with plane memory.
#include "pc/vga/font_rows.h"

namespace pc {

void FontRows::Refresh(const PlanarMemory& memory, std::uint32_t map_offset) {
  checked_write_count_ = memory.write_count();
  // The eight maps lie at multiples of 2000h below 10000h, so a map never wraps.
  const std::uint64_t newest = memory.newest_write_in(map_offset, map_offset + kMapSize - 1);
  if (built_ && map_offset == map_offset_ && newest == built_stamp_) return;
  // Text written into the map's pages, or a map moved onto the same patterns, changes nothing.
  bool changed = !built_;
  for (std::uint32_t code = 0; code < 256; ++code) {
    for (std::uint32_t row_scan = 0; row_scan < 32; ++row_scan) {
      const std::uint8_t pattern = memory.plane_byte(2, map_offset + code * 32 + row_scan);
      std::uint8_t& row_byte = rows_[row_scan * 256 + code];
      changed |= row_byte != pattern;
      row_byte = pattern;
    }
  }
  if (changed && ++generation_ == 0) generation_ = 1;
  built_ = true;
  map_offset_ = map_offset;
  built_stamp_ = newest;
}

}  // namespace pc
