// SPDX-License-Identifier: GPL-2.0-or-later
// The 256 x 256, 256-colour graphics mode: BIOS mode 13h re-programmed from a register table,
// one byte a pixel, pixel (x, y) at A000h:(y x 256 + x).
#pragma once

#include <array>
#include <cstdint>

// One register write of the table: port, index (unused for 3C2h and 3C3h), value.
struct RegisterSetting {
  std::uint16_t port;
  std::uint8_t index;
  std::uint8_t value;
};

extern const std::array<RegisterSetting, 25> Mode256Table;

void SetMode256();
void PutPixel256(std::uint16_t x, std::uint16_t y, std::uint16_t colour);
