// SPDX-License-Identifier: GPL-2.0-or-later
// Raster colours: one DAC colour per scan line for text colour 1, from three sine waves.
#pragma once

#include <array>
#include <cstdint>

struct ColourTriple {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

inline constexpr int RasterTableSize = 480;
inline constexpr int RasterLineCount = 381;
inline constexpr std::uint8_t RasterColourIndex = 1;

extern std::array<ColourTriple, RasterTableSize> RasterColours;

void BuildRasterColours();
void ShowRasterFrame();

void ClearRasterState();
