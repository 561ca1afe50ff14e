// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's options for the video and the contact sheet: --video, --video-size, --sheet,
// --sheet-every.
#pragma once

#include <string>

#include "host/record/recording.h"

namespace record {

bool IsVideoOption(const std::string& option);
// Takes one of those options with its value; false with `error` set when the value is wrong.
bool ParseVideoOption(const std::string& option, const std::string& value,
                      RecordingOptions* options, std::string* error);
// Checks what only the whole command line shows (a size without a video, too many thumbnails).
bool CheckVideoOptions(const RecordingOptions& options, std::string* error);

}  // namespace record
