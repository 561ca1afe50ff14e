// SPDX-License-Identifier: GPL-2.0-or-later
// A small HSC-Tracker module built by hand for the tests: nine organ-like instruments and two
// patterns at one tick a row, each starting with a note on channel 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace test_module {

inline constexpr std::size_t kOrderListOffset = 0x600;
inline constexpr std::size_t kPatternOffset = 0x633;
inline constexpr std::size_t kPatternBytes = 1152;

// `order` is the order list from position 0; the rest of the list is FFh.
inline std::vector<std::uint8_t> Build(std::initializer_list<std::uint8_t> order,
                                       int pattern_count = 2) {
  std::vector<std::uint8_t> module(kPatternOffset + kPatternBytes * pattern_count, 0);
  for (int i = 0; i < 9; ++i) {
    std::uint8_t* instrument = &module[12 * i];
    instrument[0] = 0x21;  // carrier: sustain, multiplier 1
    instrument[1] = 0x21;  // modulator
    instrument[2] = 0x00;  // carrier at full level
    instrument[3] = 0x18;  // modulator level
    instrument[4] = 0xF3;  // attack, decay
    instrument[5] = 0xF3;
    instrument[6] = 0x35;  // sustain level, release
    instrument[7] = 0x35;
    instrument[8] = 0x00;  // FM
  }
  std::size_t position = kOrderListOffset;
  for (const std::uint8_t entry : order) module[position++] = entry;
  while (position < kPatternOffset) module[position++] = 0xFF;
  for (int pattern = 0; pattern < pattern_count; ++pattern) {
    std::uint8_t* row0 = &module[kPatternOffset + kPatternBytes * pattern];
    row0[0] = static_cast<std::uint8_t>(49 + 4 * pattern);  // a note on channel 0
    row0[1] = 0xF0;                                         // speed: one tick a row
  }
  return module;
}

// Eleven positions over the two patterns, then the end mark.
inline std::vector<std::uint8_t> BuildElevenPositions() {
  return Build({0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0xFF});
}

}  // namespace test_module
