// SPDX-License-Identifier: GPL-2.0-or-later
// The palette and plasma tables are computed once in floating point; a frame is table look-ups,
// 8-bit adds and 16-bit stores only.
#include "program/intro/plasma.h"

#include <cmath>
#include <numbers>

#include "pc/program_interface/memory.h"
#include "program/display/palette.h"

std::array<std::int8_t, 256> PlasmaSine;
std::array<std::int8_t, 256> PlasmaCosine;
std::uint8_t SinePhase;
std::uint8_t CosinePhase;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::uint16_t kFirstCellOffset = 70 * 256;

int Trunc(double value) {
  return static_cast<int>(value);
}
int Nearest(double value) {
  return static_cast<int>(std::round(value));
}  // halves away from zero

// 32 + Trunc(31 x wave). At the wave's exact peaks the floating-point sine may fall short of
// +1 or -1; SetIntroPalette puts those entries right.
std::uint8_t PaletteComponent(double wave) {
  return static_cast<std::uint8_t>(32 + Trunc(31 * wave));
}

}  // namespace

void ClearPlasmaState() {
  PlasmaSine = {};
  PlasmaCosine = {};
  SinePhase = 0;
  CosinePhase = 0;
}

void SetIntroPalette() {
  for (int n = 0; n <= 255; ++n) {
    std::uint8_t red = PaletteComponent(std::sin(n * kPi / 128));
    std::uint8_t green = PaletteComponent(std::sin(n * kPi * 2 / 128));
    std::uint8_t blue = PaletteComponent(std::cos(n * kPi * 2 / 128));
    // Where the wave is exactly +1 or -1 the floating-point sine may fall just short; these
    // entries are fixed at the values exact arithmetic gives.
    switch (n) {
      case 0:
      case 128:
        red = 32;
        green = 32;
        blue = 62;
        break;
      case 32:
        red = 53;
        green = 62;
        blue = 32;
        break;
      case 64:
        red = 62;
        green = 32;
        blue = 2;
        break;
      case 96:
        red = 53;
        green = 2;
        blue = 32;
        break;
      case 160:
        red = 11;
        green = 62;
        blue = 32;
        break;
      case 192:
        red = 2;
        green = 32;
        blue = 2;
        break;
      case 224:
        red = 11;
        green = 2;
        blue = 32;
        break;
      default:
        break;
    }
    SetDacEntry(static_cast<std::uint8_t>(n), red, green, blue);
  }
}

void BuildPlasmaTables() {
  for (int n = 0; n <= 255; ++n) {
    PlasmaSine[n] = static_cast<std::int8_t>(Nearest(25 * std::sin((6 * n) * kPi / 255)));
    PlasmaCosine[n] = static_cast<std::int8_t>(Nearest(25 * std::cos((4 * n) * kPi / 255)));
  }
  // The two exact halves (25 x cos = -12.5), whatever the floating-point cosine made of them.
  PlasmaCosine[85] = -13;
  PlasmaCosine[170] = -12;
}

void DrawPlasma() {
  SinePhase = static_cast<std::uint8_t>(SinePhase - 2);
  CosinePhase = static_cast<std::uint8_t>(CosinePhase + 1);
  const auto k = static_cast<std::uint8_t>(PlasmaCosine[CosinePhase]);
  std::uint16_t offset = kFirstCellOffset;
  // Indexes step by 4 a cell row and 2 a cell column, wrapping as bytes.
  std::uint8_t row_index = 0;
  for (int r = 0; r <= 63; ++r) {
    const auto s =
        static_cast<std::uint8_t>(PlasmaSine[static_cast<std::uint8_t>(row_index + SinePhase)]);
    const auto v =
        static_cast<std::uint8_t>(PlasmaCosine[static_cast<std::uint8_t>(row_index + k)]);
    std::uint8_t column_index = s;
    for (int c = 0; c <= 127; ++c) {
      const auto colour =
          static_cast<std::uint8_t>(static_cast<std::uint8_t>(PlasmaSine[column_index]) + v);
      const auto both = static_cast<std::uint16_t>(colour | (colour << 8));
      pc::PokeWord(0xA000, offset, both);
      pc::PokeWord(0xA000, static_cast<std::uint16_t>(offset + 256), both);
      offset = static_cast<std::uint16_t>(offset + 2);
      column_index = static_cast<std::uint8_t>(column_index + 2);
    }
    offset = static_cast<std::uint16_t>(offset + 256);  // past the cell row's lower half
    row_index = static_cast<std::uint8_t>(row_index + 4);
  }
}
