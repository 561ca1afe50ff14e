// SPDX-License-Identifier: GPL-2.0-or-later
// glyph_font_compiler: turns glyph font text art into the intro's font blobs, as C++ arrays and
// as files, and draws a contact sheet of all fonts. Nothing is written unless every source is good.
//
//   glyph_font_compiler --generated-dir DIR
//       --source title_font.txt --array TitleFont --code data/title_font --blob TITLE.FNT
//       [--source ... --array ... --code ... --blob ...]
//       [--contact-sheet glyph_fonts.png]
//
// --code data/title_font writes DIR/data/title_font.h and .cpp; the source includes the header
// as "data/title_font.h".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/png_file.h"
#include "tools/glyph_font_compiler/contact_sheet.h"
#include "tools/glyph_font_compiler/font_blob.h"
#include "tools/glyph_font_compiler/generated_array.h"
#include "tools/glyph_font_compiler/glyph_font_source.h"
#include "tools/glyph_font_compiler/output_file.h"

namespace {

// Turns the command line into a list of font jobs, loads the sources of all jobs into memory, then
// writes a blob, a header and a code file for each job and, when asked, one picture of all fonts.
// Jobs and loaded fonts are two vectors matched by position, so both must keep the order of the
// command line. Wrong arguments end the run with 2, a bad source or a failed write with 1.
constexpr int kContactSheetMagnification = 3;

// One --source and the three options that belong to it. An empty string means not given yet, which
// ParseArguments reports once it has seen all options.
struct FontJob {
  std::string source_path;
  std::string array_name;
  std::string code_stem;
  std::string blob_path;
};

struct Arguments {
  std::string generated_dir;
  std::vector<FontJob> fonts;
  std::string contact_sheet_path;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "glyph_font_compiler: %s\n"
               "usage: glyph_font_compiler --generated-dir DIR --source FILE --array NAME "
               "--code STEM --blob FILE [--source ...] [--contact-sheet PNG]\n",
               problem.c_str());
  return 2;
}

// Returns an empty string when the arguments are complete, else what is wrong.
std::string ParseArguments(int argc, char** argv, Arguments& arguments) {
  // Options come in pairs, so the loop steps over a name and its value together. The value is
  // taken whatever it looks like: in "--source --array X" the source path becomes "--array", and X
  // is then reported as an option that needs a value.
  for (int index = 1; index < argc; index += 2) {
    const std::string option = argv[index];
    if (index + 1 >= argc) return option + " needs a value";
    const std::string value = argv[index + 1];
    if (option == "--generated-dir") {
      arguments.generated_dir = value;
    } else if (option == "--contact-sheet") {
      arguments.contact_sheet_path = value;
    } else if (option == "--source") {
      arguments.fonts.push_back(
          {.source_path = value, .array_name = {}, .code_stem = {}, .blob_path = {}});
    } else if (option == "--array" || option == "--code" || option == "--blob") {
      // These options fill the newest job, so a --source must come before them. Among themselves
      // they may come in any order, and a repeated one overwrites the earlier value.
      if (arguments.fonts.empty()) return option + " must follow a --source";
      FontJob& job = arguments.fonts.back();
      (option == "--array"  ? job.array_name
       : option == "--code" ? job.code_stem
                            : job.blob_path) = value;
    } else {
      return "unknown option " + option;
    }
  }
  if (arguments.fonts.empty()) return "no --source given";
  if (arguments.generated_dir.empty()) return "no --generated-dir given";
  // Completeness can be judged only after the last pair, as a job stays open until the next
  // --source or the end. An option with an empty value counts as missing here.
  for (const FontJob& job : arguments.fonts) {
    if (job.array_name.empty() || job.code_stem.empty() || job.blob_path.empty()) {
      return "--source " + job.source_path + " needs --array, --code and --blob";
    }
  }
  return {};
}

bool WriteFontOutputs(const Arguments& arguments, const FontJob& job,
                      const glyph_font::GlyphFontSource& font) {
  // Encoded once, so that the blob file and the generated array are made from the same bytes.
  const std::vector<std::uint8_t> blob = glyph_font::EncodeGlyphFontBlob(font);
  // Only the file name is passed on, so the generated code does not depend on the directory the
  // source was given with.
  const std::string origin = std::filesystem::path(job.source_path).filename().string();
  const glyph_font::GeneratedArray code =
      glyph_font::GenerateArray(job.array_name, job.code_stem + ".h", origin, blob);
  const std::string stem_path = arguments.generated_dir + "/" + job.code_stem;
  std::string error;
  // The chain stops at the first failure, so error holds that failure's message. Files replaced
  // before it keep their new contents.
  if (!glyph_font::WriteFileAtomically(job.blob_path, blob, error) ||
      !glyph_font::WriteFileAtomically(stem_path + ".h", code.header_text, error) ||
      !glyph_font::WriteFileAtomically(stem_path + ".cpp", code.source_text, error)) {
    std::fprintf(stderr, "glyph_font_compiler: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool WriteContactSheet(const std::string& path,
                       const std::vector<glyph_font::GlyphFontSource>& fonts) {
  const glyph_font::RgbImage sheet =
      glyph_font::RenderContactSheet(fonts, kContactSheetMagnification);
  std::string error;
  // WriteRgbPng writes to a path itself, so it runs as the callback and gets the temporary name,
  // not the final one.
  const bool written = glyph_font::WriteAtomically(
      path,
      [&sheet](const std::string& temporary, std::string& write_error) {
        return image::WriteRgbPng(temporary, sheet.width, sheet.height, sheet.rgb, &write_error);
      },
      error);
  if (!written) std::fprintf(stderr, "glyph_font_compiler: %s\n", error.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (const std::string problem = ParseArguments(argc, argv, arguments); !problem.empty()) {
    return Usage(problem);
  }
  std::vector<glyph_font::GlyphFontSource> fonts;
  try {
    for (const FontJob& job : arguments.fonts)
      fonts.push_back(glyph_font::ReadGlyphFontSource(job.source_path));
  } catch (const glyph_font::SourceError& error) {
    // The message brings its own path and line, so the program's name is not put in front.
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  for (std::size_t index = 0; index < fonts.size(); ++index) {
    if (!WriteFontOutputs(arguments, arguments.fonts[index], fonts[index])) return 1;
  }
  if (!arguments.contact_sheet_path.empty() &&
      !WriteContactSheet(arguments.contact_sheet_path, fonts)) {
    return 1;
  }
  return 0;
}
