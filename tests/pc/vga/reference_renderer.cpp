// SPDX-License-Identifier: GPL-2.0-or-later
// The reference picture, dot by dot.
#include "tests/pc/vga/reference_renderer.h"

namespace pc::testing {

// Only stores the value; StartFrame picks it up, so an address written after the latch waits for
// the next latch.
void ReferenceRenderer::LatchStartAddress() {
  const auto& crtc = vga_.registers().crtc;
  start_address_ = static_cast<std::uint16_t>((crtc[0x0C] << 8) | crtc[0x0D]);
}

// Line compare, panning and preset row scan are taken here once a frame, while Dot and its helpers
// read the other registers afresh for every dot.
void ReferenceRenderer::StartFrame(std::uint64_t number) {
  const DisplayTiming& timing = vga_.frame_timing();
  const VgaRegisters& registers = vga_.registers();
  frame_number_ = number;
  width_ = timing.display_dots();
  height_ = timing.display_lines;
  characters_ = timing.display_characters;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  indexes_.assign(static_cast<std::size_t>(width_) * height_, 0);
  const auto& crtc = registers.crtc;
  // A ten-bit line number: FFh with both overflow bits set gives 3FFh, which a 400-line picture
  // never reaches.
  line_compare_ = crtc[0x18] | ((crtc[0x07] & 0x10) << 4) | ((crtc[0x09] & 0x40) << 3);
  pixel_panning_ = registers.attribute[0x13] & 0x0F;
  row_start_ = static_cast<std::uint16_t>(start_address_ + ((crtc[0x08] >> 5) & 3));
  row_scan_ = crtc[0x08] & 0x1F;
  second_scan_ = false;
}

// Draws with the current row state, then advances it, so lines must come once each and in
// ascending order after StartFrame.
void ReferenceRenderer::DrawLine(int line) {
  if (line < 0 || line >= height_) return;
  for (int x = 0; x < width_; ++x) {
    const int entry = Dot(x);
    const std::size_t at = static_cast<std::size_t>(line) * width_ + x;
    pixels_[at] = entry < 0 ? 0 : vga_.dac().rgb(entry);
    indexes_[at] = static_cast<std::uint8_t>(entry < 0 ? 0 : entry);
  }

  const VgaRegisters& registers = vga_.registers();
  // Tested after drawing, so the line after the compare line is the first to show address 0.
  if (line == line_compare_) {
    row_start_ = 0;
    row_scan_ = 0;
    second_scan_ = false;
    if (registers.attribute[0x10] & 0x20) pixel_panning_ = 0;
  } else if ((registers.crtc[0x09] & 0x80) && !second_scan_) {
    second_scan_ = true;
  } else {
    second_scan_ = false;
    // A preset row scan above the maximum misses this test and counts through 31 back to 0 before
    // the row can advance.
    if (row_scan_ == (registers.crtc[0x09] & 0x1F)) {
      row_scan_ = 0;
      row_start_ = static_cast<std::uint16_t>(row_start_ + 2 * registers.crtc[0x13]);
    } else {
      row_scan_ = (row_scan_ + 1) & 0x1F;
    }
  }
}

int ReferenceRenderer::Entry(int index) const {
  return index & vga_.dac().pel_mask();
}

int ReferenceRenderer::Dot(int x) const {
  const VgaRegisters& registers = vga_.registers();
  const auto& sequencer = registers.sequencer;
  if ((sequencer[0] & 0x03) != 0x03 || (sequencer[1] & 0x20) != 0) return -1;
  if ((registers.attribute_index & 0x20) == 0) return Entry(registers.attribute[0x11]);
  const std::uint8_t mode = registers.attribute[0x10];
  const bool graphics = (mode & 0x01) != 0;
  const bool eight_bit = (mode & 0x40) != 0;
  const int dots = (sequencer[1] & 0x01) ? 8 : 9;
  int pan = 0;
  if (!graphics) {
    // With nine dots, values 0 to 7 shift by 1 to 8 and larger ones by none.
    pan = dots == 9 ? (pixel_panning_ < 8 ? pixel_panning_ + 1 : 0) : pixel_panning_ & 7;
  } else {
    pan = eight_bit ? ((pixel_panning_ >> 1) & 3) * 2 : pixel_panning_ & 7;
  }
  const int position = x + pan;
  const int clock = position / dots;
  // Panning needs one more character: at 80 nine-dot characters and a shift of 1, x = 719 falls in
  // clock 80.
  if (clock >= characters_ + (pan != 0 ? 1 : 0)) return -1;
  const int dot = position % dots;
  return graphics ? GraphicsDot(clock, dot) : TextDot(clock, dot);
}

std::uint32_t ReferenceRenderer::FetchAddress(int clock) const {
  const auto& crtc = vga_.registers().crtc;
  const int count_shift = (crtc[0x14] & 0x20) ? 2 : (crtc[0x17] & 0x08) ? 1 : 0;
  const std::uint32_t counter = static_cast<std::uint16_t>(row_start_ + (clock >> count_shift));
  std::uint32_t address = counter;
  if (crtc[0x14] & 0x40) {
    // The counter's top two bits come round to the bottom: 4001h gives 0005h after the final mask.
    address = (counter << 2) | ((counter >> 14) & 3);
  } else if ((crtc[0x17] & 0x40) == 0) {
    address = (counter << 1) | ((counter >> ((crtc[0x17] & 0x20) ? 15 : 13)) & 1);
  }
  // Row scan bit 0 replaces address bit 13, so odd scan lines read from 2000h up.
  if ((crtc[0x17] & 0x01) == 0) address = (address & ~0x2000u) | ((row_scan_ & 1u) << 13);
  if ((crtc[0x17] & 0x02) == 0) address = (address & ~0x4000u) | ((row_scan_ & 2u) << 13);
  return address & 0xFFFF;
}

int ReferenceRenderer::Colour16(int input) const {
  const auto& attribute = vga_.registers().attribute;
  const int palette = attribute[input & attribute[0x12] & 0x0F] & 0x3F;
  // With bit 7 of 10h set, palette value 2Ah and 05h in register 14h give 1Ah here, then 5Ah.
  int index =
      (attribute[0x10] & 0x80) ? ((attribute[0x14] & 0x03) << 4) | (palette & 0x0F) : palette;
  index |= (attribute[0x14] & 0x0C) << 4;
  return Entry(index);
}

int ReferenceRenderer::TextDot(int clock, int dot) const {
  const VgaRegisters& registers = vga_.registers();
  const auto& crtc = registers.crtc;
  const std::uint8_t mode = registers.attribute[0x10];
  const std::uint32_t address = FetchAddress(clock);
  const std::uint8_t code = Plane(0, address);
  const std::uint8_t attribute = Plane(1, address);
  // Attribute bit 3 picks map A (set) or map B (clear) of sequencer 03h.
  const std::uint8_t select = registers.sequencer[3];
  // Each map number has its high bit apart from the low two, and that bit adds 2000h: select 04h
  // puts map A at 4000h, 20h at 2000h.
  const int map = (attribute & 0x08) ? ((select >> 2) & 3) | ((select >> 3) & 4)
                                     : (select & 3) | ((select >> 2) & 4);
  const std::uint32_t map_offset =
      static_cast<std::uint32_t>(((map & 3) * 2 + (map >> 2)) * 0x2000);
  const std::uint8_t pattern =
      Plane(2, map_offset + code * 32u + static_cast<std::uint32_t>(row_scan_));
  bool on = false;
  if (dot < 8) {
    on = (pattern >> (7 - dot)) & 1;
  } else {
    on = (mode & 0x04) && code >= 0xC0 && code <= 0xDF && (pattern & 1);
  }
  const bool blink = (mode & 0x08) != 0;
  // Blanking comes before the cursor test, so the cursor still shows over a hidden character,
  // while the underline vanishes with it.
  if (blink && (attribute & 0x80) && (frame_number_ & 0x10)) {
    on = false;
  } else if (row_scan_ == (crtc[0x14] & 0x1F) && (attribute & 0x77) == 0x01) {
    on = true;
  }
  const bool cursor_enabled = (crtc[0x0A] & 0x20) == 0 && (frame_number_ & 0x08) == 0;
  if (cursor_enabled && row_scan_ >= (crtc[0x0A] & 0x1F) && row_scan_ <= (crtc[0x0B] & 0x1F)) {
    const int location = (crtc[0x0E] << 8) | crtc[0x0F];
    // The cast wraps a cursor before this row to a huge column: location 2 with row start 50h
    // gives FFB2h, which no clock matches.
    const int column = static_cast<std::uint16_t>(location - row_start_) + ((crtc[0x0B] >> 5) & 3);
    if (clock == column) on = true;
  }
  return Colour16(on ? attribute & 0x0F : (attribute >> 4) & (blink ? 0x07 : 0x0F));
}

int ReferenceRenderer::GraphicsDot(int clock, int dot) const {
  const std::uint32_t address = FetchAddress(clock);
  if (vga_.registers().attribute[0x10] & 0x40) {
    // Four 8-bit pixels a clock, each two dots wide; nothing for a ninth dot.
    if (dot == 8) return Entry(0);
    // The byte is the DAC entry itself, bypassing the palette and plane enable of Colour16.
    return Entry(Plane(dot / 2, address));
  }
  if (dot == 8) return Colour16(0);
  int input = 0;
  for (int plane = 0; plane < 4; ++plane)
    input |= ((Plane(plane, address) >> (7 - dot)) & 1) << plane;
  // Plane n supplies bit n: 80h in planes 0 and 2 alone makes dot 0 colour 5.
  return Colour16(input);
}

}  // namespace pc::testing
