// SPDX-License-Identifier: GPL-2.0-or-later
// charset_compiler: turns the character set's text art into the CharSet8x16 array, the raw
// CHARSET.BIN and a contact sheet; any fault in the art stops the build with file:line errors.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/charset_compiler/charset_art.h"
#include "tools/charset_compiler/contact_sheet.h"
#include "tools/charset_compiler/font_source_file.h"
#include "tools/charset_compiler/tool_files.h"

namespace {

// Returning 1 lets main print the message and end with a failing exit status in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "charset_compiler: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program name too, so 6 means five paths, argv[1] to argv[5].
  if (argc != 6) return Fail("usage: charset_compiler ART.txt OUT.h OUT.cpp CHARSET.BIN SHEET.png");
  const std::string art_path = argv[1];
  std::string error;
  const auto text = font8x16::ReadWholeFile(art_path, &error);
  if (!text) return Fail(error);

  const font8x16::CharsetArt art = font8x16::ParseCharsetArt(*text, art_path);
  // The art's faults come as a list, so one run prints them all. No output is opened before the
  // check that follows, so faulty art leaves earlier results untouched.
  for (const std::string& message : art.errors) std::fprintf(stderr, "%s\n", message.c_str());
  if (!art.errors.empty())
    return Fail(std::to_string(art.errors.size()) + " error(s); nothing written");

  const font8x16::FontSourceNames names = {
      .purpose = "The built-in text-mode character set: 256 patterns of 16 scan lines.",
      .origin = "data/charset/charset8x16.txt by charset_compiler",
      .include_path = "data/charset8x16.h",
      .namespace_name = "",
      .array_name = "CharSet8x16",
  };
  // WriteWholeFile takes chars and the font holds unsigned bytes, hence the copy of 256 * 16 =
  // 4096 bytes.
  const std::vector<char> binary(art.font.begin(), art.font.end());
  // The first writer that fails ends the chain, so `error` holds its message; files written before
  // it stay.
  if (!font8x16::WriteFontSource(argv[2], argv[3], names, art.font, &error) ||
      !font8x16::WriteWholeFile(argv[4], binary, &error) ||
      !font8x16::WriteContactSheet(argv[5], art.font, &error))
    return Fail(error);
  return 0;
}
