// SPDX-License-Identifier: GPL-2.0-or-later
// Font loads into plane 2 and the re-programming of the character height that follows a
// load-and-activate call.
#include <algorithm>

#include "pc/bios/bios_data_area.h"
#include "pc/rom_font/rom_font_8x16.h"
#include "pc/vga/vga.h"
#include "pc/vga/video_bios.h"

namespace pc {

void VideoBios::LoadFont(const std::uint8_t* patterns, int bytes_per_character, int block,
                         int count, int first_code) {
  // A character's pattern has 32 bytes of plane 2; the block picks one of the eight 8 KiB maps.
  const std::uint32_t map = VgaRegisters::CharacterMapOffset(block & 7);
  const int height = bytes_per_character & 0x1F;
  for (int character = 0; character < count && first_code + character < 256; ++character) {
    const std::uint32_t address = map + static_cast<std::uint32_t>(first_code + character) * 32;
    for (int line = 0; line < height; ++line) {
      vga_.WritePlaneByte(2, address + static_cast<std::uint32_t>(line),
                          patterns[character * bytes_per_character + line]);
    }
  }
}

void VideoBios::LoadRomFont(int block) {
  LoadFont(kRomFont8x16.data(), 16, block, 256, 0);
}

void VideoBios::SetCharacterHeight(int height) {
  if (height < 1 || height > 32) return;
  WriteCrtc(0x09, static_cast<std::uint8_t>((ReadCrtc(0x09) & 0xE0) | (height - 1)));

  // As many whole rows as the display's lines hold, and the display cut to them.
  const VgaRegisters& registers = vga_.registers();
  const int line_factor = (registers.crtc[0x09] & 0x80) ? 2 : 1;
  const int rows = std::max(1, (registers.vertical_display_end() + 1) / (height * line_factor));
  const int display_end = rows * height * line_factor - 1;
  const std::uint8_t protection = ReadCrtc(0x11);
  WriteCrtc(0x11, static_cast<std::uint8_t>(protection & 0x7F));
  WriteCrtc(0x12, static_cast<std::uint8_t>(display_end));
  WriteCrtc(0x07, static_cast<std::uint8_t>((ReadCrtc(0x07) & ~0x42) | ((display_end >> 7) & 0x02) |
                                            ((display_end >> 3) & 0x40)));
  WriteCrtc(0x11, protection);

  // The cursor sits on the cell's last lines but one, one line higher for the taller fonts.
  const int cursor_base = height >= 14 ? height - 1 : height;
  SetCursorShape(static_cast<std::uint16_t>((std::max(cursor_base - 2, 0) << 8) |
                                            std::max(cursor_base - 1, 0)));
  // The underline follows the height only in the monochrome mode.
  if (Data(bda::kVideoMode) == 0x07) {
    WriteCrtc(0x14, static_cast<std::uint8_t>((ReadCrtc(0x14) & 0xE0) | (height - 1)));
  }
  SetData(bda::kRows, static_cast<std::uint8_t>(rows - 1));
  SetDataWord(bda::kCharacterHeight, static_cast<std::uint16_t>(height));
}

}  // namespace pc
