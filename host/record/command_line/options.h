// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/record/options/recording_options.h"

namespace record {

struct CommandLine {
  RecordingOptions recording;
  bool help = false;
  bool version = false;
};

// Nothing, with `error` set, when the arguments are not understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error);
std::string UsageText();

}  // namespace record
