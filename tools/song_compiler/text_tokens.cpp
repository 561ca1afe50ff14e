// SPDX-License-Identifier: GPL-2.0-or-later
// String helpers for the song source; numbers are parsed whole so "12x" is an error, not 12.
#include "tools/song_compiler/text_tokens.h"

#include <charconv>

namespace song_compiler {
namespace {

// Cuts lines into views and reads numbers from them without copying characters, so the caller's
// text must outlive the results. Splitting at a separator and dropping comments both rely on Trim,
// and the two number readers apply their own sign and length rules before ParseWhole. Carriage
// returns count as blanks, so Windows line ends vanish.
constexpr std::string_view Blanks = " \t\r";

std::optional<int> ParseWhole(std::string_view text, int base) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // On overflow from_chars sets an error; at an unusable character it merely stops, so both are
  // tested.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(Blanks);
  return text.substr(first, last - first + 1);
}

std::string_view StripComment(std::string_view line) {
  return Trim(line.substr(0, line.find(';')));
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (true) {
    position = text.find_first_not_of(Blanks, position);
    if (position == std::string_view::npos) break;
    const auto end = text.find_first_of(Blanks, position);
    // Without a further blank, end is npos and the huge length is cut to the text's end.
    words.push_back(text.substr(position, end - position));
    if (end == std::string_view::npos) break;
    position = end;
  }
  return words;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto end = text.find(separator);
    pieces.push_back(Trim(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return pieces;
}

// Minus is accepted: "-3" gives -3, so callers check the lower bound.
std::optional<int> ParseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') return std::nullopt;
  return ParseWhole(text, 10);
}

std::optional<int> ParseHexByte(std::string_view text) {
  // Without the sign test, "-f" would pass as -15.
  if (text.size() != 2 || text.front() == '-' || text.front() == '+') return std::nullopt;
  return ParseWhole(text, 16);
}

}  // namespace song_compiler
