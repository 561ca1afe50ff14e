// SPDX-License-Identifier: GPL-2.0-or-later
// A crude 5x7 letter font for the greetings preview: enough to read names, not the screen's font.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace preview {

// Seven rows of five dots for `character`, bit 4 the leftmost dot; lower case is drawn as upper
// case. Nothing for characters the font lacks.
std::optional<std::array<std::uint8_t, 7>> LetterDots(char character);

}  // namespace preview
