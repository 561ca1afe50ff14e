// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the window host: the frame on display as an indexed PNG at the machine's own
// dots, whose pixel shape (pHYs) shows it at 4:3, under the next free name vornask-0001.png,
// vornask-0002.png, ... of a directory; an existing file is never replaced.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace window {

class ScreenshotFiles {
 public:
  explicit ScreenshotFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Writes width x height pixels (0x00RRGGBB) under a new name, each pixel as the index of
  // `palette` (the display's 256 colours) that holds its colour; returns the file's name, or
  // nothing with `error` set.
  std::optional<std::string> Save(int width, int height, std::span<const std::uint32_t> pixels,
                                  const std::array<std::uint32_t, 256>& palette,
                                  std::string* error);

 private:
  std::filesystem::path directory_;
  int last_number_ = 0;  // names below this one were taken when last looked at
};

}  // namespace window
