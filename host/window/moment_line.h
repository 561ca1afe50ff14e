// SPDX-License-Identifier: GPL-2.0-or-later
// The moment the window shows as a command for the recorder, one line a user pastes into a
// shell: the program's folder and the keys as single shell words, whatever they hold, so that no
// folder name can run anything.
#pragma once

#include <filesystem>
#include <string>

namespace window {

// `text` as one shell word: in single quotes, each quote in it closed, escaped and opened again.
std::string ShellWord(const std::string& text);

// vornask-record --dir FOLDER [--keys KEYS] --shot T --shot-size 960x720 --until T, T in seconds
// as the recorder's moments write it.
std::string MomentCommand(const std::filesystem::path& folder, const std::string& keys,
                          const std::string& moment);

}  // namespace window
