// SPDX-License-Identifier: GPL-2.0-or-later
// What the programs' mains share: the exit statuses each of them documents, the name the PC's
// DOS runs the program by, and the answer to a command line that asks for no run.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/common/version_text.h"

namespace host {

// The program's name on the PC, as its DOS gives it in the environment.
inline constexpr const char* kProgramCommandName = "vornask";

inline constexpr int kExitHostFailure = 1;  // no display, no sound device
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitMachineCrashed = 4;
inline constexpr int kExitStoppedByLimit = 124;  // as timeout(1) reports it

// As a shell reports a program ended by the signal.
constexpr int ExitStatusAfterSignal(int signal_number) {
  return 128 + signal_number;
}

// For a command line that was refused (`error` given) or asks for --help or --version: prints
// what it asks for and gives the exit status; nothing when the run should go on.
inline std::optional<int> AnswerWithoutRunning(const char* program, const std::string* error,
                                               bool help, bool version, const std::string& usage) {
  if (error != nullptr) {
    std::fprintf(stderr, "%s: %s\n%s", program, error->c_str(), usage.c_str());
    return kExitBadArguments;
  }
  if (help) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (version) {
    std::fputs(VersionText(program).c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace host
