// SPDX-License-Identifier: GPL-2.0-or-later
// The video of a run, made by child ffmpegs while the run goes: every frame the machine finished,
// shown from the moment it was finished (a variable rate: 57.3 Hz and 70.09 Hz modes each at
// their own), after a black picture from 0 on; or, for players that need one, a constant rate in
// which output frame k shows the last frame finished by k / rate. With it the sound card's
// output; each is encoded from its own pipe and put together once the run has ended. The file
// appears under its name only when it is complete. How it is made stays inside this folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/record/video/video_options.h"
#include "pc/core/observer.h"

namespace record {

class VideoEncoding;

class VideoWriter {
 public:
  // `expected_total_ps` is the run's length when it is known beforehand (for the progress line).
  VideoWriter(VideoOptions options, std::optional<pc::Picoseconds> expected_total_ps);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Makes the scratch places and starts the encoders; a message if that cannot be done.
  bool Start(std::string* error);
  void OnFrame(const pc::Frame& frame);
  void OnSamples(std::span<const std::int16_t> samples);
  // True once an encoder stopped taking its input (its disk is full, say): Finish says why.
  bool failed() const;
  // A message once a disk is too full for the video so far to be finished (video_space.h).
  std::optional<std::string> SpaceRunningOut();
  // Ends the picture and the sound at `end_ps`, muxes them and puts the file in place.
  bool Finish(pc::Picoseconds end_ps, std::string* error);

 private:
  std::unique_ptr<VideoEncoding> encoding_;
};

}  // namespace record
