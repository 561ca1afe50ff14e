// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's command line: the program's folder, fullscreen, --help and --version.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace window {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool fullscreen = false;
  // The program's current directory; empty for the current directory of this process.
  std::filesystem::path folder;
};

// Nothing, with `error` set, for an argument it does not know or a second folder.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error);
std::string UsageText();

}  // namespace window
