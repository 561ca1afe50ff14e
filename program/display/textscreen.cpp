// SPDX-License-Identifier: GPL-2.0-or-later
// The text screen services, through int 10h, the CRTC and text memory at B800h.
#include "program/display/textscreen.h"

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/ports.h"
#include "program/display/vga_ports.h"
#include "program/sequence/program_data.h"

namespace {

// Prepares and scrolls an 80-column text screen. Cursor and font go through int 10h, while
// PutTextLines writes cells straight into text memory and SetScrollLine moves the displayed part
// over them by programming the CRTC.
constexpr std::uint16_t kTextSegment = 0xB800;
constexpr std::uint32_t kTextMemoryBytes = 0x8000;

// Stores one byte of a line's cell; cells past the end of text memory are skipped.
void StoreInCell(int row, int column, int byte_in_cell, std::uint8_t value) {
  const std::uint32_t offset = static_cast<std::uint32_t>(row) * 160 +
                               static_cast<std::uint32_t>(column) * 2 +
                               static_cast<std::uint32_t>(byte_in_cell);
  // Row 204, column 63 is the last cell that fits, at offsets 32,766 and 32,767.
  if (offset < kTextMemoryBytes)
    pc::PokeByte(kTextSegment, static_cast<std::uint16_t>(offset), value);
}

}  // namespace

void HideCursor() {
  pc::Registers registers;
  registers.ax = 0x0100;
  registers.cx = 0x2000;
  pc::CallInterrupt(0x10, registers);
}

void LoadCharSet() {
  pc::Registers registers;
  registers.ax = 0x1110;
  registers.bx = 0x1000;  // 16 bytes a pattern, block 0
  // 255 patterns from code 0 on, so codes 00h-FEh are loaded and FFh keeps its pattern.
  registers.cx = 0x00FF;
  registers.dx = 0x0000;
  registers.es = ProgramData.character_set.segment;
  registers.bp = ProgramData.character_set.offset;
  pc::CallInterrupt(0x10, registers);
}

void SetScrollLine(std::uint16_t n) {
  // The scroll position splits into whole rows of 16 lines and a remainder: n = 40 gives start
  // address 2 x 80 = 160, in cells, and a preset row scan of 8.
  const auto start = static_cast<std::uint16_t>((n / 16) * 80);
  // The start address is written outside the retrace, with interrupts off, so that both halves are
  // in place when the next one begins. The row scan follows once it has begun, which keeps the two
  // parts of the position together.
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, 0);
  pc::DisableInterrupts();
  pc::OutPort(kCrtcIndex, 0x0C);
  pc::OutPort(kCrtcData, static_cast<std::uint8_t>(start >> 8));
  pc::OutPort(kCrtcIndex, 0x0D);
  pc::OutPort(kCrtcData, static_cast<std::uint8_t>(start));
  pc::EnableInterrupts();
  pc::InPortUntil(kInputStatus1, kVerticalRetrace, kVerticalRetrace);
  pc::OutPort(kCrtcIndex, 0x08);
  const std::uint8_t preset = pc::InPort(kCrtcData);
  pc::OutPort(kCrtcData, static_cast<std::uint8_t>((preset & 0xE0) | (n % 16)));
}

void PutTextLines(LineTable table, std::uint16_t count, std::uint8_t attribute) {
  const std::size_t rows = count < table.size() ? count : table.size();
  // Rows and columns count from 1, so screen row 0 and column 0 stay untouched. All characters are
  // stored before the first attribute, and the text shows in the old colours until the second
  // pass.
  for (std::size_t r = 1; r <= rows; ++r) {
    const TextLine& line = table[r - 1];
    for (int c = 1; c <= line.length; ++c)
      StoreInCell(static_cast<int>(r), c, 0, line.characters[c - 1]);
  }
  for (std::size_t r = 1; r <= rows; ++r) {
    const TextLine& line = table[r - 1];
    for (int c = 1; c <= line.length; ++c) StoreInCell(static_cast<int>(r), c, 1, attribute);
  }
}
