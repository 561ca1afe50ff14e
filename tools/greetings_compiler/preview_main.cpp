// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the compiled greetings rows on an 80x25 text screen of 8x16 cells into a PNG, with a colour
// that changes per scan line the way the raster colours do, to judge the logo by eye.
// Usage: greetings_preview OUTPUT.png
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "data/greetings_text.h"
#include "host/common/png_file.h"
#include "tools/greetings_compiler/preview_letters.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kWidth = kColumns * kCellWidth;
constexpr int kHeight = kRows * kCellHeight;

// Whether pixel (x, y) of a cell showing code page 437 `byte` is lit.
bool CellPixel(std::uint8_t byte, int x, int y) {
  switch (byte) {
    case 0xDB:
      return true;  // full block
    case 0xDC:
      return y >= kCellHeight / 2;  // lower half block
    case 0xDF:
      return y < kCellHeight / 2;  // upper half block
    case 0xDD:
      return x < kCellWidth / 2;  // left half block
    case 0xDE:
      return x >= kCellWidth / 2;  // right half block
    case 0x00:
    case 0x20:
      return false;
    default:
      break;
  }
  const auto dots = preview::LetterDots(static_cast<char>(byte));
  if (!dots) {
    // A hollow box marks a character the preview cannot draw.
    return x == 1 || x == 6 || y == 2 || y == 13;
  }
  // Each dot is one pixel wide and two high, leaving a margin round the letter.
  const int dot_x = x - 1;
  const int dot_y = (y - 1) / 2;
  if (dot_x < 0 || dot_x > 4 || y < 1 || dot_y > 6) return false;
  return ((*dots)[dot_y] >> (4 - dot_x) & 1) != 0;
}

// A rainbow that runs down the screen, one colour per scan line.
std::array<std::uint8_t, 3> ScanLineColour(int y) {
  constexpr double kTurn = 6.283185307179586;
  const double phase = kTurn * y / kHeight * 1.5;
  const auto channel = [&](double offset) {
    return static_cast<std::uint8_t>(std::lround(150 + 105 * std::sin(phase + offset)));
  };
  return {channel(0), channel(kTurn / 3), channel(2 * kTurn / 3)};
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count != 2) {
    std::cerr << "usage: greetings_preview OUTPUT.png\n";
    return 2;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
  // Row r of the table is screen row r, character c of it screen column c (both from 1).
  for (std::size_t index = 0; index < GreetingsText.size(); ++index) {
    const int row = static_cast<int>(index) + 1;
    const std::string_view text = GreetingsText[index];
    for (std::size_t character = 0; character < text.size(); ++character) {
      const int column = static_cast<int>(character) + 1;
      if (column >= kColumns) break;
      const auto byte = static_cast<std::uint8_t>(text[character]);
      for (int y = 0; y < kCellHeight; ++y) {
        const int screen_y = row * kCellHeight + y;
        const auto colour = ScanLineColour(screen_y);
        for (int x = 0; x < kCellWidth; ++x) {
          if (!CellPixel(byte, x, y)) continue;
          const std::size_t pixel =
              (static_cast<std::size_t>(screen_y) * kWidth + column * kCellWidth + x) * 3;
          rgb[pixel] = colour[0];
          rgb[pixel + 1] = colour[1];
          rgb[pixel + 2] = colour[2];
        }
      }
    }
  }
  std::string error;
  if (!image::WriteRgbPng(arguments[1], kWidth, kHeight, rgb, &error)) {
    std::cerr << "greetings_preview: " << error << "\n";
    return 1;
  }
  return 0;
}
