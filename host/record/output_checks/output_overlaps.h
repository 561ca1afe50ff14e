// SPDX-License-Identifier: GPL-2.0-or-later
// Every path a run would write, taken together: two outputs on one file (after links and ".."
// are resolved, a hard link too) or an output on the program's own NFO would lose one of them,
// so such a pair is refused before the run, naming both options.
#pragma once

#include <string>
#include <vector>

#include "host/record/options/recording_options.h"

namespace record {

// One message for each pair of outputs that would write one file; none when all are apart.
std::vector<std::string> FindOverlappingOutputs(const RecordingOptions& options);

// The outputs (as "--log FILE") that would write the file, pipe or socket behind the open
// `descriptor` (standard output or error), where the recorder's own messages go.
std::vector<std::string> OutputsOnFileOf(int descriptor, const RecordingOptions& options);

}  // namespace record
