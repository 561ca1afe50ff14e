// SPDX-License-Identifier: GPL-2.0-or-later
// Writes build outputs so that a failed run never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace glyph_font {

// Lets write fill a temporary file beside path, then renames it into place. write returns
// false and sets its error on failure. Returns false and sets error when anything fails.
using FileWriter = std::function<bool(const std::string& temporary_path, std::string& error)>;
bool WriteAtomically(const std::string& path, const FileWriter& write, std::string& error);

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error);
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace glyph_font
