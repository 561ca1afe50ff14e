// SPDX-License-Identifier: GPL-2.0-or-later
// The video BIOS's text services: cursor shape and position, scrolling, character reads and
// writes and teletype output, on the pages of the text window at B8000h.
#include <algorithm>

#include "pc/bios/bios_data_area.h"
#include "pc/core/machine.h"
#include "pc/vga/vga.h"
#include "pc/vga/video_bios.h"

namespace pc {

// Keeps the text pages as arrays of 16-bit cells, character code in the low byte and attribute in
// the high one. Geometry and cursor positions are read from the BIOS data area at each use, so a
// mode set must have filled it first. ReadCell and WriteCell check no bounds; Scroll and
// WriteCharacters clip before calling them. Teletype draws through WriteCharacters, scrolls when
// the row leaves the page and ends in SetCursorPosition, which stores the position and moves the
// visible cursor.
std::uint32_t VideoBios::PageStart(int page) const {
  return Memory::Linear(0xB800, static_cast<std::uint16_t>(page * DataWord(bda::kPageSize)));
}

std::uint16_t VideoBios::ReadCell(int page, int row, int column) const {
  return machine_.memory().ReadWord(PageStart(page) +
                                    static_cast<std::uint32_t>((row * Columns() + column) * 2));
}

void VideoBios::WriteCell(int page, int row, int column, std::uint16_t cell) {
  machine_.memory().WriteWord(
      PageStart(page) + static_cast<std::uint32_t>((row * Columns() + column) * 2), cell);
}

void VideoBios::SetCursorShape(std::uint16_t shape) {
  SetDataWord(bda::kCursorShape, shape);
  // The mask 3Fh lets bit 5, the cursor-off bit, through with the start line: shape 2000h writes
  // 20h and hides the cursor.
  WriteCrtc(0x0A, static_cast<std::uint8_t>((shape >> 8) & 0x3F));
  WriteCrtc(0x0B, static_cast<std::uint8_t>(shape & 0x1F));
}

void VideoBios::SetCursorPosition(int page, int row, int column) {
  SetDataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page),
              static_cast<std::uint16_t>((row << 8) | column));
  // A page that is not displayed only has its position stored; the chip has one cursor, and it
  // belongs to the active page.
  if (page != Data(bda::kActivePage)) return;
  // The CRTC counts cells, not bytes, hence the halved page offset. With offset 1000h and 80
  // columns, row 2, column 5 gives 2048 + 160 + 5 = 08A5h, split into 08h and A5h.
  const int location = DataWord(bda::kPageOffset) / 2 + row * Columns() + column;
  WriteCrtc(0x0E, static_cast<std::uint8_t>(location >> 8));
  WriteCrtc(0x0F, static_cast<std::uint8_t>(location));
}

void VideoBios::Scroll(bool up, int lines, std::uint8_t attribute, int top, int left, int bottom,
                       int right) {
  if (!TextMode()) return;
  bottom = std::min(bottom, Rows() - 1);
  right = std::min(right, Columns() - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;  // the whole window is cleared
  const int page = Data(bda::kActivePage);
  const std::uint16_t blank = static_cast<std::uint16_t>((attribute << 8) | ' ');
  // Rows are filled from the side the text moves towards, so each source row is read before it is
  // overwritten. Scrolling rows 0-24 up by one copies row 1 to row 0 first, and row 24, whose
  // source 25 is outside the window, becomes blank.
  for (int step = 0; step < height; ++step) {
    const int row = up ? top + step : bottom - step;
    const int source = up ? row + lines : row - lines;
    const bool moved = up ? source <= bottom : source >= top;
    for (int column = left; column <= right; ++column) {
      WriteCell(page, row, column, moved ? ReadCell(page, source, column) : blank);
    }
  }
}

void VideoBios::WriteCharacters(int page, std::uint8_t code, std::uint8_t attribute, int count,
                                bool keep_attribute) {
  if (!TextMode()) return;
  const std::uint16_t position =
      DataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page));
  const int first = (position >> 8) * Columns() + (position & 0xFF);
  // Output stops at the end of the page; a cursor beyond it gives a negative number and nothing is
  // written.
  const int cells = std::min(count, Rows() * Columns() - first);
  for (int i = 0; i < cells; ++i) {
    const int row = (first + i) / Columns();
    const int column = (first + i) % Columns();
    const std::uint8_t kept = keep_attribute ? ReadCell(page, row, column) >> 8 : attribute;
    WriteCell(page, row, column, static_cast<std::uint16_t>((kept << 8) | code));
  }
}

void VideoBios::Teletype(std::uint8_t code) {
  const int page = Data(bda::kActivePage);
  const std::uint16_t position =
      DataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page));
  int row = position >> 8;
  int column = position & 0xFF;
  switch (code) {
    case 0x07:  // bell
      return;
    case 0x08:  // backspace
      if (column > 0) --column;
      break;
    case 0x0A:  // line feed
      ++row;
      break;
    case 0x0D:  // carriage return
      column = 0;
      break;
    default:
      // The attribute 0 is ignored here, as keep_attribute takes the one already in the cell.
      WriteCharacters(page, code, 0, 1, true);
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= Rows()) {
    // Off the bottom: the page moves up a line, the new one blank in the attribute under the
    // cursor.
    row = Rows() - 1;
    // The row is clamped first, so the attribute comes from a cell of the last line: after a
    // character at row 24, column 79, that is row 24, column 0.
    const std::uint8_t attribute =
        TextMode() ? static_cast<std::uint8_t>(ReadCell(page, row, column) >> 8) : 0;
    Scroll(true, 1, attribute, 0, 0, Rows() - 1, Columns() - 1);
    machine_.Advance(kVideoScrollTime);
  }
  SetCursorPosition(page, row, column);
}

}  // namespace pc
