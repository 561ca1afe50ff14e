// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 as the text screen shows it: which Unicode character each of the 256 bytes draws.
#pragma once

#include <cstdint>
#include <optional>

namespace cp437 {

// The byte whose glyph is `code_point`, or nothing when code page 437 cannot show it.
// Printable ASCII maps to itself; the glyphs of the control range (U+263A for 01h and so on)
// map to their bytes; raw control characters have no byte.
std::optional<std::uint8_t> ByteFor(char32_t code_point);

// The Unicode character drawn for `byte`; 0 for byte 00h, which draws nothing.
char32_t CodePointFor(std::uint8_t byte);

}  // namespace cp437
