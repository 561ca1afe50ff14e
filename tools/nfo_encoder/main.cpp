// SPDX-License-Identifier: GPL-2.0-or-later
// Encodes the NFO source (UTF-8, one text row a line) into the code page 437 file the viewer reads.
// Usage: nfo_encoder SOURCE OUTPUT
#include <iostream>
#include <string>

#include "tools/cp437/source_file.h"

namespace {

// The viewer shows a line from screen column 1 on, so 79 characters fill the row.
constexpr std::size_t kMaxLineCharacters = 79;

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count != 3) {
    std::cerr << "usage: nfo_encoder SOURCE OUTPUT\n";
    return 2;
  }
  const auto lines = cp437::ReadEncodedLines(arguments[1], kMaxLineCharacters);
  if (!lines) return 1;
  std::string nfo;
  for (const std::string& line : *lines) nfo += line + "\r\n";
  return cp437::WriteBinaryFile(arguments[2], nfo) ? 0 : 1;
}
