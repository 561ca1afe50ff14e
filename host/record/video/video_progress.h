// SPDX-License-Identifier: GPL-2.0-or-later
// The line on standard error that shows how far a video has come: machine time done, of the
// expected total when one is known, and the speed as a multiple of real time.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "pc/core/time.h"

namespace record {

class VideoProgress {
 public:
  VideoProgress(std::optional<pc::Picoseconds> total_ps, std::FILE* stream);

  // Redraws the line, at most a few times a second.
  void Update(pc::Picoseconds done_ps);
  // Draws the line a last time, with `note` after it, and ends it.
  void Finish(pc::Picoseconds done_ps, const std::string& note);

  // The line's text for `done_ps` after `host_seconds` of real time.
  static std::string Describe(pc::Picoseconds done_ps, std::optional<pc::Picoseconds> total_ps,
                              double host_seconds);

 private:
  void Draw(pc::Picoseconds done_ps, const std::string& note);

  std::optional<pc::Picoseconds> total_ps_;
  std::FILE* stream_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_;
  std::size_t drawn_width_ = 0;
};

}  // namespace record
