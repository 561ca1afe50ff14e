// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the window host: the frame on display as an indexed PNG at the machine's own
// dots, whose pixel shape (pHYs) shows it at 4:3, under the next free name vornask-0001.png,
// vornask-0002.png, ... of a directory; an existing file is never replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "pc/core/observer.h"

namespace window {

class ScreenshotFiles {
 public:
  explicit ScreenshotFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Writes `frame` under a new name as every host's screenshot (indexed_screenshot.h); returns
  // the file's name, or nothing with `error` set.
  std::optional<std::string> Save(const pc::Frame& frame, std::string* error);

 private:
  std::filesystem::path directory_;
  int last_number_ = 0;  // names below this one were taken when last looked at
};

}  // namespace window
