// SPDX-License-Identifier: GPL-2.0-or-later
// The layouts of line keys: a header without padding (so that keys compare byte for byte)
// followed by the line's character clocks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "pc/vga/line_renderer.h"

namespace pc {

// Every header begins with its kind. A screen turned off shows no DAC entry: its index is 0.
struct BlankLineHeader {
  LineKind kind;
  std::uint8_t index;
  std::uint8_t reserved[2];
  std::uint32_t colour;
};

// Followed by `characters` cells of character code and attribute. The patterns are named by the
// character maps' generations and the scan line: the render looks them up in the maps' rows,
// which its fetch has just brought up to date.
struct TextLineHeader {
  LineKind kind;
  std::uint8_t dots_per_character;
  std::uint8_t flags;
  std::uint8_t pan_dots;
  std::int16_t cursor_column;  // -1 when the cursor is not on this line
  std::uint16_t characters;
  std::uint8_t row_scan;  // 0-31
  std::uint8_t reserved[3];
  std::uint32_t map_a_generation;
  std::uint32_t map_b_generation;  // 0 when map A serves both attributes
  SixteenColours colours;
};
inline constexpr std::uint8_t kTextLineGraphics = 0x01;
inline constexpr std::uint8_t kTextBlinkEnabled = 0x02;
// Blinking characters on the line in the phase that hides them.
inline constexpr std::uint8_t kTextBlinkHidden = 0x04;
inline constexpr std::uint8_t kTextUnderlineLine = 0x08;
// Line graphics on, and line-drawing characters (C0h-DFh) on the line.
inline constexpr std::uint8_t kTextLineDrawingCharacters = 0x10;
inline constexpr std::size_t kTextCellBytes = 2;

// Followed by `characters` four-plane cells. A 256-colour line names its colours by the DAC's
// generation, a 16-colour line by its 16 colours; each leaves the other's field zero.
struct GraphicsLineHeader {
  LineKind kind;
  std::uint8_t dots_per_character;
  std::uint8_t pan_dots;
  std::uint8_t reserved;
  std::uint16_t characters;
  std::uint16_t reserved2;
  std::uint64_t palette_generation;
  SixteenColours colours;
};

static_assert(std::has_unique_object_representations_v<BlankLineHeader>);
static_assert(std::has_unique_object_representations_v<TextLineHeader>);
static_assert(std::has_unique_object_representations_v<GraphicsLineHeader>);

inline LineKind KindOf(const std::uint8_t* key) {
  return static_cast<LineKind>(key[0]);
}

template <class Header>
Header ReadHeader(const std::uint8_t* key) {
  Header header;
  std::memcpy(&header, key, sizeof header);
  return header;
}

template <class Header>
std::uint8_t* WriteHeader(const Header& header, std::uint8_t* key) {
  std::memcpy(key, &header, sizeof header);
  return key + sizeof header;
}

// A hash of key bytes: four lanes of rotate and add, so that the words do not wait on one another
// nor on a multiplication; only the end mixes.
inline std::uint64_t KeyFingerprint(std::span<const std::uint8_t> key) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t lanes[4] = {1, 2, 3, 4};
  std::size_t offset = 0;
  for (; offset + 32 <= key.size(); offset += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word = 0;
      std::memcpy(&word, key.data() + offset + 8 * lane, 8);
      lanes[lane] = std::rotl(lanes[lane], 29) + word;
    }
  }
  // The tail in whole words and then bytes: a copy of a variable length would be a call.
  std::uint64_t tail = 0;
  for (; offset + 8 <= key.size(); offset += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, key.data() + offset, 8);
    tail = std::rotl(tail, 29) + word;
  }
  for (int shift = 0; offset < key.size(); ++offset, shift += 8) {
    tail ^= std::uint64_t{key[offset]} << shift;
  }
  std::uint64_t hash = (key.size() ^ tail) * kMultiplier;
  for (const std::uint64_t lane : lanes) hash = (hash ^ lane) * kMultiplier;
  return hash ^ (hash >> 29);
}

}  // namespace pc
