// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the window host, named with the moment they show as the recorder names its
// shots of that moment: the picture as shown, 960 x 720 at 4:3 (vornask-T-960x720.png, the
// recorder's --shot-size 960x720), and the frame at the machine's own dots as an indexed PNG
// whose pixel shape (pHYs) shows it at 4:3 (vornask-T-indexed.png, its --shot-indexed). T is the
// frame's moment in seconds (FrameMoment). An existing file is never replaced: a taken name gets
// -2, -3, ... before its ending.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "pc/core/observer.h"
#include "pc/core/time.h"

namespace window {

enum class ScreenshotKind { kShown, kIndexed };

// Machine time as the recorder's moments write it: seconds with at most three decimals, cut to
// the millisecond ("12.345", "12.5", "12").
std::string SecondsLabel(pc::Picoseconds time_ps);

// The moment that names a frame: the first whole millisecond after its display ended. The
// recorder's shot at that moment is this frame, for the next one ends many milliseconds later.
pc::Picoseconds FrameMoment(const pc::Frame& frame);

class ScreenshotFiles {
 public:
  explicit ScreenshotFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Writes `frame` as a new file of `kind`; returns the file's name, or nothing with `error` set
  // (and no file left).
  std::optional<std::string> Save(const pc::Frame& frame, ScreenshotKind kind, std::string* error);

 private:
  std::filesystem::path directory_;
};

}  // namespace window
