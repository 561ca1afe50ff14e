// SPDX-License-Identifier: GPL-2.0-or-later
// The checks made before a run that every output it names can be written: so that a missing
// folder, a folder without permission, a name too long or a path that is not a regular file
// is reported at once, with its reason, and nothing is written or run.
#pragma once

#include <string>
#include <vector>

#include "host/record/options/recording_options.h"

namespace record {

// One message for each output that cannot be written; none when all can.
std::vector<std::string> CheckOutputPaths(const RecordingOptions& options);

}  // namespace record
