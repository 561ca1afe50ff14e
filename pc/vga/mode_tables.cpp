// SPDX-License-Identifier: GPL-2.0-or-later
// Register values and palettes of modes 03h and 13h as the IBM VGA BIOS programs them.
//
// Sources: the mode tables of IBM's VGA Technical Reference (in the IBM PS/2 Display Adapter
// Technical Reference).
#include "pc/vga/mode_tables.h"

namespace pc {
namespace {

DacPalette MakeTextModePalette() {
  // Each 6-bit EGA colour rgbRGB: the upper-case bits give two thirds, the lower-case one third.
  DacPalette palette{};
  for (int colour = 0; colour < 64; ++colour) {
    auto level = [colour](int two_thirds_bit, int one_third_bit) {
      return static_cast<std::uint8_t>(((colour >> two_thirds_bit) & 1) * 0x2A +
                                       ((colour >> one_third_bit) & 1) * 0x15);
    };
    palette[colour] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return palette;
}

DacPalette MakeMode13Palette() {
  DacPalette palette{};
  for (int colour = 0; colour < 16; ++colour) {
    const std::uint8_t bright = (colour & 8) ? 0x15 : 0x00;
    auto level = [&](int bit) {
      return static_cast<std::uint8_t>(((colour >> bit) & 1) * 0x2A + bright);
    };
    palette[colour] = {level(2), colour == 6 ? std::uint8_t{0x15} : level(1), level(0)};
  }
  constexpr std::uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                       0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int grey = 0; grey < 16; ++grey)
    palette[16 + grey] = {kGreys[grey], kGreys[grey], kGreys[grey]};

  // Three intensities, each in three saturations: five levels from which a hue circle of 24
  // steps runs blue, magenta, red, yellow, green, cyan and back towards blue.
  constexpr std::uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
      {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
      {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
      {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  // For each step, the level index of red, green and blue.
  constexpr std::uint8_t kCircle[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  int entry = 32;
  for (const auto& levels : kLevels) {
    for (const auto& step : kCircle) {
      palette[entry++] = {levels[step[0]], levels[step[1]], levels[step[2]]};
    }
  }
  return palette;  // entries 248-255 stay black
}

}  // namespace

const VgaRegisterSet kMode03Registers = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
};

const VgaRegisterSet kMode13Registers = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
};

const DacPalette kTextModePalette = MakeTextModePalette();
const DacPalette kMode13Palette = MakeMode13Palette();

const VideoModeInfo* FindVideoMode(std::uint8_t mode) {
  static const VideoModeInfo kModes[] = {
      {0x03, true, 80, 25, 16, 0x1000, 0xB800, &kMode03Registers, &kTextModePalette},
      {0x13, false, 40, 25, 8, 0xFA00, 0xA000, &kMode13Registers, &kMode13Palette},
  };
  for (const VideoModeInfo& info : kModes) {
    if (info.number == mode) return &info;
  }
  return nullptr;
}

}  // namespace pc
