// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-file reads and writes for the data tools, with errors as messages that name the file,
// and the split of a file's text into numbered lines.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace font8x16 {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

// Creates the parent folders when missing.
bool WriteWholeFile(const std::string& path, std::span<const char> bytes, std::string* error);

// Creates the folders `path` goes into, for writers that open the file themselves (PNG).
bool MakeParentFolders(const std::string& path, std::string* error);

// Calls `read_line` for each line of `text` with its number from 1, without the line end
// ("\n" or "\r\n").
void ForEachLine(std::string_view text,
                 const std::function<void(std::string_view line, int line_number)>& read_line);

}  // namespace font8x16
