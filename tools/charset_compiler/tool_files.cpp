// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-file reads and writes through the standard streams; line splitting.
#include "tools/charset_compiler/tool_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace font8x16 {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  // Binary mode keeps CR LF as it stands; ForEachLine drops the CR later.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot open for reading";
    return std::nullopt;
  }
  std::ostringstream content;
  // An empty file sets failbit on `content`, not on `file`, so the result is an empty string and
  // not nullopt.
  content << file.rdbuf();
  if (file.bad()) {
    *error = path + ": read error";
    return std::nullopt;
  }
  return content.str();
}

bool MakeParentFolders(const std::string& path, std::string* error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name such as "out.h" has no parent, so there is no folder to create.
  if (parent.empty()) return true;
  std::error_code failure;
  std::filesystem::create_directories(parent, failure);
  // A folder that already exists is no failure, which is why the error code is tested and not the
  // return value.
  if (failure) {
    *error = parent.string() + ": cannot create folder: " + failure.message();
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const char> bytes, std::string* error) {
  if (!MakeParentFolders(path, error)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also catches a disk that fills up at the end. A
  // failed open shows there too.
  file.close();
  if (!file) {
    *error = path + ": cannot write";
    return false;
  }
  return true;
}

void ForEachLine(std::string_view text,
                 const std::function<void(std::string_view line, int line_number)>& read_line) {
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    read_line(line, ++line_number);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace font8x16
