// SPDX-License-Identifier: GPL-2.0-or-later
// The values of the recorder's options for the video and the contact sheet: --video,
// --video-size, --video-fps, --sheet, --sheet-every.
#pragma once

#include <string>

#include "host/record/options/recording_options.h"

namespace record {

// Each takes its option's value; false with `error` set when the value is wrong.
bool ParseVideoPath(const std::string& value, RecordingOptions* options, std::string* error);
bool ParseVideoSize(const std::string& value, RecordingOptions* options, std::string* error);
bool ParseVideoRate(const std::string& value, RecordingOptions* options, std::string* error);
bool ParseSheetPath(const std::string& value, RecordingOptions* options, std::string* error);
bool ParseSheetInterval(const std::string& value, RecordingOptions* options, std::string* error);
// Checks what only the whole command line shows (a size without a video, too many thumbnails).
bool CheckVideoOptions(const RecordingOptions& options, std::string* error);

}  // namespace record
