// SPDX-License-Identifier: GPL-2.0-or-later
// Text screen services: the hidden cursor, the built-in character set, scrolling by single scan
// lines, and placing a table of lines into text memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// One line of a line table: up to 255 one-byte character codes.
struct TextLine {
  std::uint8_t length;
  std::array<std::uint8_t, 255> characters;
};

// A line table: line r (counted from 1) is element r - 1.
using LineTable = std::span<const TextLine>;

void HideCursor();
void LoadCharSet();
void SetScrollLine(std::uint16_t n);
void PutTextLines(LineTable table, std::uint16_t count, std::uint8_t attribute);
