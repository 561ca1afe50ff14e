// SPDX-License-Identifier: GPL-2.0-or-later
// Small string helpers for the line-oriented song source: trimming, splitting, numbers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace song_compiler {

std::string_view Trim(std::string_view text);

// Drops a ';' comment and the blanks around what is left.
std::string_view StripComment(std::string_view line);

std::vector<std::string_view> SplitWords(std::string_view text);

// Splits at every separator; the pieces are trimmed, empty ones kept.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// A whole decimal number, or nothing if the text holds anything else.
std::optional<int> ParseDecimal(std::string_view text);

// Exactly two hexadecimal digits.
std::optional<int> ParseHexByte(std::string_view text);

}  // namespace song_compiler
