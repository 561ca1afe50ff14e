// SPDX-License-Identifier: GPL-2.0-or-later
// What the command line says of the video.
#pragma once

#include <filesystem>

namespace record {

struct VideoOptions {
  std::filesystem::path path;  // empty: no video
  int width = 960;             // 4:3, even
  int height = 720;
  bool size_given = false;
  int frames_per_second = 0;  // 0: each machine frame at its own time
  bool lossless = false;      // .mkv only
};

}  // namespace record
