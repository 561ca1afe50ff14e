// The window host's command line: nothing of its own but --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace window {

enum class CommandLine { kRun, kHelp, kVersion };

// Nothing, with `error` set, for an argument it does not know.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error);
std::string UsageText();

}  // namespace window
