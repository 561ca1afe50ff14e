// SPDX-License-Identifier: GPL-2.0-or-later
// Draws an 8x16 font as a magnified 16 x 16 grid of 9-dot text cells into a PNG to look at.
#pragma once

#include <string>

#include "tools/charset_compiler/font8x16.h"

namespace font8x16 {

// Rows are the high hex digit of the code, columns the low one, labelled in the font's own
// digits. The ninth dot column of each cell has a darker ground, and where the line-drawing
// rule repeats column 7 into it the repeated dots are drawn in amber.
bool WriteContactSheet(const std::string& path, const Font& font, std::string* error);

}  // namespace font8x16
