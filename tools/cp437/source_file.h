// SPDX-License-Identifier: GPL-2.0-or-later
// File reading and writing for the data tools, with faults printed as "path:line:column: message".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cp437 {

// Reads the UTF-8 source at `path` and encodes it line by line (see EncodeText). Prints every
// fault to stderr and returns nothing when there is one.
std::optional<std::vector<std::string>> ReadEncodedLines(const std::string& path,
                                                         std::size_t max_characters);

// Writes `bytes` to `path` unchanged; prints the fault and returns false when it cannot.
bool WriteBinaryFile(const std::string& path, std::string_view bytes);

}  // namespace cp437
