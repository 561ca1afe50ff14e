// SPDX-License-Identifier: GPL-2.0-or-later
// The one table of the registers a scan line's fetch reads: a change to any of them moves
// LineIdentity::registers, so that no line drawn before it is taken for one drawn after.
//
// Left out, each for its reason:
//   misc output, sequencer 02h/04h, the graphics controller  the CPU's view of memory only
//   CRTC 00h-07h, 10h-12h, 15h, 16h, misc b2-3, seq. 01h b3  the timing, taken at each frame
//   CRTC 09h, 13h                                            the row counters, which reach a
//                                                            line as its position
//   CRTC 08h, 0Ch, 0Dh, 18h (07h/09h bits), attribute 13h    latched for the frame, the same
// A register the fetch comes to read (text_line.cpp, graphics_line.cpp, line_renderer.cpp)
// belongs here; the differential test of tests/pc/vga shows one that is missing.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pc {

namespace display_registers {

constexpr std::uint32_t Bits(std::initializer_list<int> indexes) {
  std::uint32_t bits = 0;
  for (const int index : indexes) bits |= 1u << index;
  return bits;
}

// 00h reset, 01h clocking mode (b0 dots a character, b5 screen off), 03h character maps.
inline constexpr std::uint32_t kSequencer = Bits({0x00, 0x01, 0x03});
// 0Ah/0Bh cursor shape and skew, 0Eh/0Fh cursor location, 14h underline line, count by 4 and
// double-word addressing, 17h addressing (word or byte, wrap bit, row scan substitution).
inline constexpr std::uint32_t kCrtc = Bits({0x0A, 0x0B, 0x0E, 0x0F, 0x14, 0x17});
// 00h-0Fh palette, 10h mode control, 11h overscan, 12h colour plane enable, 14h colour select.
inline constexpr std::uint32_t kAttribute = 0xFFFF | Bits({0x10, 0x11, 0x12, 0x14});
// Of the attribute index, the palette address source (b5): the overscan colour while clear.
inline constexpr std::uint8_t kAttributeIndexBits = 0x20;

// Whether the fetch reads register `index` of a file whose bits are `file`.
constexpr bool Reads(std::uint32_t file, int index) {
  return index >= 0 && index < 32 && ((file >> index) & 1) != 0;
}

}  // namespace display_registers

}  // namespace pc
