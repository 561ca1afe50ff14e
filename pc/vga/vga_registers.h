// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's register file: the state behind every port but the DAC's, and the values the chip
// derives from several registers at once (10-bit CRTC counts, the character map offsets).
//
// Register map (colour addressing; with misc bit 0 clear the CRTC and 3DAh move to 3B4h/3BAh):
//   3C2h w  miscellaneous output: b0 CRTC at 3Dxh, b1 CPU access to memory enabled,
//           b2-3 dot clock (00 25.175 MHz, 01 28.322 MHz), b5 odd/even page, b6-7 sync polarity
//   3CCh r  miscellaneous output          3C2h r  input status 0   3CAh r / 3DAh w  feature control
//   3DAh r  input status 1: b0 display not enabled, b3 vertical retrace; resets the 3C0h flip-flop
//   3C4h/3C5h sequencer:   00 reset, 01 clocking mode (b0 8-dot, b3 half dot clock, b5 screen off),
//           02 map mask, 03 character map select, 04 memory mode (b1 extended, b2 odd/even off,
//           b3 chain-4)
//   3CEh/3CFh graphics controller: 00 set/reset, 01 enable set/reset, 02 colour compare,
//           03 data rotate (b0-2 count, b3-4 logical operation), 04 read map select,
//           05 mode (b0-1 write mode, b3 read mode, b4 host odd/even, b5 interleave, b6
//           256-colour), 06 miscellaneous (b0 graphics, b1 chain odd/even, b2-3 memory map), 07
//           colour don't care, 08 bit mask
//   3C0h w  attribute index (b0-4 register, b5 palette address source) and data, by a flip-flop;
//   3C0h r  attribute index;   3C1h r  attribute data
//           00-0F palette, 10 mode control (b0 graphics, b1 mono, b2 line graphics, b3 blink,
//           b5 panning reset at line compare, b6 8-bit pixels, b7 palette bits 5-4 from 14h),
//           11 overscan colour, 12 colour plane enable, 13 horizontal pixel panning, 14 colour
//           select
//   3D4h/3D5h CRTC: 00 horizontal total, 01 display end, 02/03 blanking start/end, 04/05 retrace
//           start/end, 06 vertical total, 07 overflow, 08 preset row scan, 09 maximum scan line,
//           0A/0B cursor start/end, 0C/0D start address, 0E/0F cursor location, 10/11 vertical
//           retrace start/end (11h b7 protects 00h-07h), 12 vertical display end, 13 offset,
//           14 underline (b5 count by 4, b6 double-word), 15/16 vertical blanking start/end,
//           17 mode control (b0 CMS, b1 SRI, b3 count by 2, b5 address wrap, b6 byte mode),
//           18 line compare
//
// Sources: IBM's VGA Technical Reference (in the IBM PS/2 Display Adapter Technical
// Reference) and FreeVGA's register pages, which give every bit above; where they leave a
// choice (an external dot clock, say) it is named where it is made.
// tests/pc/vga/differential_test.cpp holds the picture to a plain renderer of these rules under
// random writes.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kSequencerRegisterCount = 5;
inline constexpr int kGraphicsRegisterCount = 9;
inline constexpr int kAttributeRegisterCount = 0x15;
inline constexpr int kCrtcRegisterCount = 0x19;

struct VgaRegisters {
  std::uint8_t misc = 0;
  std::uint8_t feature = 0;
  std::uint8_t sequencer_index = 0;
  std::array<std::uint8_t, kSequencerRegisterCount> sequencer{};
  std::uint8_t graphics_index = 0;
  std::array<std::uint8_t, kGraphicsRegisterCount> graphics{};
  std::uint8_t attribute_index = 0;  // b0-4 register, b5 palette address source
  bool attribute_flip_flop_data = false;
  std::array<std::uint8_t, kAttributeRegisterCount> attribute{};
  std::uint8_t crtc_index = 0;
  std::array<std::uint8_t, kCrtcRegisterCount> crtc{};

  bool colour_addressing() const { return (misc & 0x01) != 0; }
  bool palette_address_source() const { return (attribute_index & 0x20) != 0; }

  // CRTC counts with their overflow bits.
  int vertical_total() const {
    return crtc[0x06] | ((crtc[0x07] & 0x01) << 8) | ((crtc[0x07] & 0x20) << 4);
  }
  int vertical_display_end() const {
    return crtc[0x12] | ((crtc[0x07] & 0x02) << 7) | ((crtc[0x07] & 0x40) << 3);
  }
  int vertical_retrace_start() const {
    return crtc[0x10] | ((crtc[0x07] & 0x04) << 6) | ((crtc[0x07] & 0x80) << 2);
  }
  int vertical_blanking_start() const {
    return crtc[0x15] | ((crtc[0x07] & 0x08) << 5) | ((crtc[0x09] & 0x20) << 4);
  }
  int line_compare() const {
    return crtc[0x18] | ((crtc[0x07] & 0x10) << 4) | ((crtc[0x09] & 0x40) << 3);
  }
  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>((crtc[0x0C] << 8) | crtc[0x0D]);
  }
  std::uint16_t cursor_location() const {
    return static_cast<std::uint16_t>((crtc[0x0E] << 8) | crtc[0x0F]);
  }
  int maximum_scan_line() const { return crtc[0x09] & 0x1F; }

  // Where character map `map` (0-7) lies in plane 2: maps 0-3 at 0, 16, 32 and 48 KiB, maps 4-7
  // 8 KiB above them.
  static std::uint32_t CharacterMapOffset(int map) {
    return static_cast<std::uint32_t>(((map & 3) * 2 + (map >> 2)) * 0x2000);
  }
  // Map A serves attributes with bit 3 set, map B those with bit 3 clear.
  std::uint32_t character_map_a_offset() const {
    const int map = ((sequencer[3] >> 2) & 3) | ((sequencer[3] >> 3) & 4);
    return CharacterMapOffset(map);
  }
  std::uint32_t character_map_b_offset() const {
    const int map = (sequencer[3] & 3) | ((sequencer[3] >> 2) & 4);
    return CharacterMapOffset(map);
  }
};

}  // namespace pc
