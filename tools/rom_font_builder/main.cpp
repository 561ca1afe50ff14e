// SPDX-License-Identifier: GPL-2.0-or-later
// rom_font_builder: makes the virtual PC's ROM font array pc::kRomFont8x16 and its contact
// sheet from GNU Unifont's hex file; a missing or double-width glyph stops the build.
#include <cstdio>
#include <string>

#include "tools/charset_compiler/contact_sheet.h"
#include "tools/charset_compiler/font_source_file.h"
#include "tools/charset_compiler/tool_files.h"
#include "tools/rom_font_builder/unifont_rom_font.h"

namespace {

// Runs as one straight sequence: read the hex file, build the font, then write the source pair and
// the contact sheet. Failures leave main through Fail, which prints the message and supplies exit
// code 1, wrong usage included.
int Fail(const std::string& message) {
  std::fprintf(stderr, "rom_font_builder: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: rom_font_builder unifont.hex OUT.h OUT.cpp SHEET.png");
  const std::string hex_path = argv[1];
  std::string error;
  const auto text = font8x16::ReadWholeFile(hex_path, &error);
  if (!text) return Fail(error + " (Debian package unifont; see scripts/setup)");

  const font8x16::RomFont rom = font8x16::BuildRomFontFromUnifont(*text, hex_path);
  // The builder collects its errors, so one run shows them all; the count goes out last, before
  // any file is written.
  for (const std::string& message : rom.errors) std::fprintf(stderr, "%s\n", message.c_str());
  if (!rom.errors.empty())
    return Fail(std::to_string(rom.errors.size()) + " error(s); nothing written");

  // These names are fixed here and not derived from the output arguments, so OUT.h has to be where
  // this include path finds it.
  const font8x16::FontSourceNames names = {
      .purpose = "The virtual PC's ROM font: the code page 437 set the video BIOS loads.",
      .origin = "GNU Unifont's hex glyphs by rom_font_builder",
      .include_path = "pc/rom_font/rom_font_8x16.h",
      .namespace_name = "pc",
      .array_name = "kRomFont8x16",
  };
  // The contact sheet is tried only once the source pair is written, so error belongs to the step
  // that failed.
  if (!font8x16::WriteFontSource(argv[2], argv[3], names, rom.font, &error) ||
      !font8x16::WriteContactSheet(argv[4], rom.font, &error))
    return Fail(error);
  return 0;
}
