// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the compiled module as a playable file and as a C++ array (header and source).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace song_compiler {

struct OutputFiles {
  std::filesystem::path module;  // the module as a file of its own, for players
  std::filesystem::path header;
  std::filesystem::path source;
  std::string header_include;  // how the source includes the header
  std::string symbol;          // name of the array
  std::string song_source;     // named in the generated files' first line
};

// Each file is written beside its final name and renamed into place, so a failed run leaves
// the previous outputs whole. Returns an error message, empty on success.
std::string WriteOutputFiles(const std::vector<std::uint8_t>& module, const OutputFiles& files);

}  // namespace song_compiler
