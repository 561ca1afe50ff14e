// SPDX-License-Identifier: GPL-2.0-or-later
// The IBM VGA BIOS's register values and default palettes for the modes the video BIOS sets:
// 03h (80 x 25 colour text, 720 x 400, 9-dot cells of 16 lines) and 13h (320 x 200, 256 colours).
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga/vga_registers.h"

namespace pc {

struct VgaRegisterSet {
  std::uint8_t misc = 0;
  std::array<std::uint8_t, kSequencerRegisterCount> sequencer{};
  std::array<std::uint8_t, kCrtcRegisterCount> crtc{};
  std::array<std::uint8_t, kAttributeRegisterCount> attribute{};
  std::array<std::uint8_t, kGraphicsRegisterCount> graphics{};
};

using DacPalette = std::array<std::array<std::uint8_t, 3>, 256>;

struct VideoModeInfo {
  std::uint8_t number = 0;
  bool text = false;
  std::uint16_t columns = 0;
  std::uint8_t rows = 0;
  std::uint8_t character_height = 0;
  std::uint16_t page_size_bytes = 0;
  std::uint16_t segment = 0;
  const VgaRegisterSet* registers = nullptr;
  const DacPalette* palette = nullptr;
};

extern const VgaRegisterSet kMode03Registers;
extern const VgaRegisterSet kMode13Registers;
// Entries 0-63: the 64 colours of the EGA's palette; the rest black.
extern const DacPalette kTextModePalette;
// The 256-colour default: 16 CGA colours, 16 greys, 216 hues in 9 groups of 24, 8 black.
extern const DacPalette kMode13Palette;

// The mode's description, or nullptr for a mode this BIOS does not set.
const VideoModeInfo* FindVideoMode(std::uint8_t mode);

}  // namespace pc
