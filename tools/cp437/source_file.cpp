// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-file reading and writing for the data tools.
#include "tools/cp437/source_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/cp437/encoded_text.h"

namespace cp437 {

std::optional<std::vector<std::string>> ReadEncodedLines(const std::string& path,
                                                         std::size_t max_characters) {
  // Binary mode leaves the line ends to EncodeText, which has its own rule for CR.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << path << ": cannot open for reading\n";
    return std::nullopt;
  }
  // Stream buffer iterators keep white space. The extra parentheses around the first argument stop
  // the line from being read as a function declaration.
  const std::string utf8((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    std::cerr << path << ": cannot read\n";
    return std::nullopt;
  }
  EncodedText text = EncodeText(utf8, max_characters);
  // Each error already begins with "line:column: ", so the path in front completes the position.
  for (const std::string& error : text.errors) std::cerr << path << ":" << error << "\n";
  if (!text.errors.empty()) return std::nullopt;
  // `lines` is a member, which a plain return would copy.
  return std::move(text.lines);
}

bool WriteBinaryFile(const std::string& path, std::string_view bytes) {
  // Written beside the target and renamed over it, so a failed write leaves the old file whole.
  const std::string temporary_path = path + ".partial";
  std::ofstream file(temporary_path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that a failed flush prevents the rename.
  file.close();
  std::error_code error;
  if (file) std::filesystem::rename(temporary_path, path, error);
  if (!file || error) {
    // The outcome was settled by the condition above, so `error` can be reused; passing it keeps a
    // failed removal from throwing.
    std::filesystem::remove(temporary_path, error);
    std::cerr << path << ": cannot write\n";
    return false;
  }
  return true;
}

}  // namespace cp437
