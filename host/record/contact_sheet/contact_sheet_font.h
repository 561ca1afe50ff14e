// SPDX-License-Identifier: GPL-2.0-or-later
// A tiny bitmap font for the contact sheet's time labels: 3 x 5 pixel digits, '.' and 's'.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace record {

inline constexpr int kLabelGlyphWidth = 3;
inline constexpr int kLabelGlyphHeight = 5;

// Draws `text` with its top left at (x, y) into an RGB image `image_width` pixels wide; each font
// pixel becomes scale x scale. Characters other than digits, '.' and 's' are left blank;
// pixels outside the image are skipped.
void DrawLabel(std::string_view text, int x, int y, int scale, std::uint32_t colour_rgb,
               std::span<std::uint8_t> rgb, int image_width);

}  // namespace record
