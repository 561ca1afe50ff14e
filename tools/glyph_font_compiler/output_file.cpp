// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary file and rename: readers see the old file or the whole new one.
#include "tools/glyph_font_compiler/output_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace glyph_font {

// Has a callback fill path + ".tmp" and renames that file over the target; both
// WriteFileAtomically forms end up here. The temporary file lies in the target's own directory, so
// the rename does not have to cross file systems. A failure to create the directories is not
// reported at once but shows when the callback cannot open its file. On failure the temporary file
// is removed.
bool WriteAtomically(const std::string& path, const FileWriter& write, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code code;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), code);
  const std::string temporary = path + ".tmp";
  if (!write(temporary, error)) {
    std::filesystem::remove(temporary, code);
    return false;
  }
  std::filesystem::rename(temporary, target, code);
  if (code) {
    error = "cannot replace " + path + ": " + code.message();
    std::filesystem::remove(temporary, code);
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error) {
  return WriteAtomically(
      path,
      [bytes](const std::string& temporary, std::string& write_error) {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors of buffered data; a failed open or write also
        // leaves the stream false here.
        if (file.flush()) return true;
        write_error = "cannot write " + temporary;
        return false;
      },
      error);
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace glyph_font
