// SPDX-License-Identifier: GPL-2.0-or-later
// Palette and retrace primitives: one DAC entry, the wait for the end of a vertical retrace, and
// the fade of the whole palette to black.
#pragma once

#include <cstdint>

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void WaitVerticalRetrace();
void FadeToBlack();
