// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the video writer (video_writer.h says what it makes): the child encoders, their pipes,
// the picture's thread and the scratch places, all private to this folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/record/staging/staged_files.h"
#include "host/record/video/ffmpeg_process.h"
#include "host/record/video/video_format.h"
#include "host/record/video/video_frame_queue.h"
#include "host/record/video/video_options.h"
#include "host/record/video/video_picture.h"
#include "host/record/video/video_progress.h"
#include "host/record/video/video_space.h"
#include "pc/core/observer.h"

namespace record {

class VideoEncoding {
 public:
  // `expected_total_ps` is the run's length when it is known beforehand (for the progress line).
  VideoEncoding(VideoOptions options, std::optional<pc::Picoseconds> expected_total_ps);
  ~VideoEncoding();
  VideoEncoding(const VideoEncoding&) = delete;
  VideoEncoding& operator=(const VideoEncoding&) = delete;

  // Makes the scratch places and starts the encoders; a message if that cannot be done.
  bool Start(std::string* error);
  void OnFrame(const pc::Frame& frame);
  void OnSamples(std::span<const std::int16_t> samples);
  // True once an encoder stopped taking its input (its disk is full, say): Finish says why.
  bool failed() const { return picture_failed_.load(std::memory_order_relaxed) || sound_failed_; }
  // A message once a disk is too full for the video so far to be finished (video_space.h).
  std::optional<std::string> SpaceRunningOut() { return space_ ? space_->Check() : std::nullopt; }
  // Ends the picture and the sound at `end_ps`, muxes them and puts the file in place.
  bool Finish(pc::Picoseconds end_ps, std::string* error);

  // When output frame k of a constant rate is shown: k / rate s, rounded down to the picosecond.
  static pc::Picoseconds OutputFrameTime(std::uint64_t k, int frames_per_second);

 private:
  // The video's thread: scales the queued frames and sends them, or the output frames of a
  // constant rate between them.
  void ScaleAndSend();
  // Sends the picture on display as shown from `time_ps` on.
  void Send(pc::Picoseconds time_ps);
  // At a constant rate: sends every output frame that falls before `time_ps`.
  void EmitBefore(pc::Picoseconds time_ps);
  void StopScaling();
  void SendSound();

  VideoOptions options_;
  VideoContainer container_;
  PrivateTempFolder scratch_;
  StagedFile output_;
  FfmpegProcess picture_encoder_;
  FfmpegProcess sound_encoder_;
  // Scaling and sending the picture runs on a thread of its own, fed by the queue; the scaler,
  // the output frame count, the picture's failure and the progress line are its own until it
  // has been joined.
  FrameQueue frames_;
  std::thread picture_thread_;
  VideoPicture picture_;  // the machine frame on display
  std::uint64_t next_output_frame_ = 0;
  std::int64_t last_sent_us_ = -1;
  std::vector<std::uint8_t> sound_bytes_;  // samples not yet sent, little-endian
  std::uint64_t samples_ = 0;
  std::atomic<bool> picture_failed_ = false;
  bool sound_failed_ = false;
  VideoProgress progress_;
  std::optional<VideoSpaceWatch> space_;
};

}  // namespace record
