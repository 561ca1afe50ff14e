// SPDX-License-Identifier: GPL-2.0-or-later
// Contact sheet layout: a label band, then 16 x 16 cells of 9 x 16 dots each magnified 3 times.
#include "tools/charset_compiler/contact_sheet.h"

#include <array>
#include <cstdint>
#include <vector>

#include "host/common/png_file.h"
#include "tools/charset_compiler/tool_files.h"

namespace font8x16 {
namespace {

using Colour = std::array<std::uint8_t, 3>;

constexpr int kMagnification = 3;
// Eight font columns and the ninth dot that VGA text mode adds to each character.
constexpr int kDotsPerCellRow = 9;
constexpr int kCellWidth = kDotsPerCellRow * kMagnification;
constexpr int kCellHeight = kLinesPerGlyph * kMagnification;
constexpr int kGap = 3;
// One cell plus its gap: 30 pixels across and 51 down.
constexpr int kPitchX = kCellWidth + kGap;
constexpr int kPitchY = kCellHeight + kGap;
// Leaves room for one label cell with a gap on either side, so the grid starts at 33, 54 and the
// sheet measures 513 by 870 pixels.
constexpr int kGridLeft = kPitchX + kGap;
constexpr int kGridTop = kPitchY + kGap;
constexpr int kWidth = kGridLeft + 16 * kPitchX;
constexpr int kHeight = kGridTop + 16 * kPitchY;

constexpr Colour kPageColour = {52, 56, 70};
constexpr Colour kCellColour = {14, 16, 26};
constexpr Colour kNinthColumnColour = {44, 34, 22};
constexpr Colour kDotColour = {236, 236, 226};
constexpr Colour kRepeatedDotColour = {250, 176, 60};
constexpr Colour kLabelColour = {150, 162, 196};

// Holds the sheet as rows of three-byte RGB pixels from the top left, the layout handed to the PNG
// writer. Put does not check its coordinates, so callers must stay within the sheet.
class Canvas {
 public:
  Canvas() : rgb_(static_cast<size_t>(kWidth) * kHeight * 3) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) Put(x, y, kPageColour);
  }

  void Put(int x, int y, const Colour& colour) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
    for (int channel = 0; channel < 3; ++channel) rgb_[at + channel] = colour[channel];
  }

  // Column and line count font dots, not pixels: each dot becomes a 3 by 3 square measured from
  // the cell's corner.
  void FillDot(int left, int top, int column, int line, const Colour& colour) {
    for (int dy = 0; dy < kMagnification; ++dy)
      for (int dx = 0; dx < kMagnification; ++dx)
        Put(left + column * kMagnification + dx, top + line * kMagnification + dy, colour);
  }

  const std::vector<std::uint8_t>& Pixels() const { return rgb_; }

 private:
  std::vector<std::uint8_t> rgb_;
};

void DrawCell(Canvas& canvas, const Font& font, int code, int left, int top) {
  for (int line = 0; line < kLinesPerGlyph; ++line) {
    for (int column = 0; column < kColumnsPerGlyph; ++column)
      canvas.FillDot(left, top, column, line,
                     PixelSet(font, code, line, column) ? kDotColour : kCellColour);
    // The ninth dot is no part of the font data. For codes that RepeatsLastColumn accepts it
    // copies column 7, and its own colours keep it apart from real pixels.
    const bool repeated = RepeatsLastColumn(code) && PixelSet(font, code, line, 7);
    canvas.FillDot(left, top, 8, line, repeated ? kRepeatedDotColour : kNinthColumnColour);
  }
}

// Labels are drawn with the font being shown, so a broken digit glyph also spoils its label. Only
// set dots are painted, which leaves the page colour behind them.
void DrawLabel(Canvas& canvas, const Font& font, int digit, int left, int top) {
  const int code = digit < 10 ? '0' + digit : 'A' + digit - 10;
  for (int line = 0; line < kLinesPerGlyph; ++line)
    for (int column = 0; column < kColumnsPerGlyph; ++column)
      if (PixelSet(font, code, line, column)) canvas.FillDot(left, top, column, line, kLabelColour);
}

}  // namespace

// Draws the whole sheet in memory first, then creates the folders and writes the file. On a false
// result the message is left in error, which must not be null.
bool WriteContactSheet(const std::string& path, const Font& font, std::string* error) {
  Canvas canvas;
  // The low hex digit runs across the top and the high one down the left side. Code 41h thus lies
  // in column 1, row 4, with its corner at 63, 258.
  for (int digit = 0; digit < 16; ++digit) {
    DrawLabel(canvas, font, digit, kGridLeft + digit * kPitchX, kGap);
    DrawLabel(canvas, font, digit, kGap, kGridTop + digit * kPitchY);
  }
  for (int code = 0; code < kGlyphCount; ++code)
    DrawCell(canvas, font, code, kGridLeft + (code % 16) * kPitchX,
             kGridTop + (code / 16) * kPitchY);
  if (!MakeParentFolders(path, error)) return false;
  std::string png_error;
  if (!image::WriteRgbPng(path, kWidth, kHeight, canvas.Pixels(), &png_error)) {
    *error = path + ": " + png_error;
    return false;
  }
  return true;
}

}  // namespace font8x16
