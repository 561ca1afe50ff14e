// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's command line: the program's folder, fullscreen, the recorder's --keys and a
// moment to start at, --help and --version.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "pc/core/time.h"

namespace window {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool fullscreen = false;
  // The program's current directory; empty for the current directory of this process.
  std::filesystem::path folder;
  // --keys, as the recorder takes them: the run's own keys, which stay whatever the viewer does.
  std::vector<host::ScriptedKey> keys;
  // --at: the machine time the window shows first (the run goes there silently at start).
  std::optional<pc::Picoseconds> at_ps;
};

// Nothing, with `error` set, for an argument it does not know or a second folder.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error);
std::string UsageText();

}  // namespace window
