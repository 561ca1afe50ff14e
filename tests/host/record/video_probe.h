// SPDX-License-Identifier: GPL-2.0-or-later
// Takes a video file apart for the tests with ffprobe and ffmpeg: its durations, its frame
// times, its frames decoded small, its sound, a frame at a given time as an image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/record/png_reader.h"

namespace record_test {

inline constexpr int kTinyWidth = 40;  // frames decoded at this size: 4 x 3 pixels a number block
inline constexpr int kTinyHeight = 30;
inline constexpr int kProbeSoundRateHz = 48'000;
inline constexpr double kFrameSeconds = 1.0 / 60;  // one frame of the video
// How far a container's rounding of times may move them: Matroska and MP4's header keep
// milliseconds.
inline constexpr double kTimestampSeconds = 0.0006;

class VideoProbe {
 public:
  // Scratch files go into `scratch`, which must outlive the probe.
  VideoProbe(std::filesystem::path video, std::filesystem::path scratch);

  // ffprobe's output for these arguments (the file's name is added).
  std::string Probe(const std::vector<std::string>& arguments) const;
  // The container's duration, or a stream's ("v" or "a"), in seconds; -1 if there is none.
  double Duration(const std::string& stream = "") const;
  // The video packets' presentation times in order.
  std::vector<double> FrameTimes() const;
  // Every frame decoded and scaled down to kTinyWidth x kTinyHeight grey levels.
  std::vector<std::vector<std::uint8_t>> TinyFrames() const;
  // The sound decoded to mono 16-bit at kProbeSoundRateHz: as the stream holds it, or laid on
  // the file's timeline (sample i at i / rate s, silence before the stream's start).
  std::vector<std::int16_t> Sound(bool on_timeline = false) const;
  // The frame shown at `seconds` (the last one from then or before), decoded to PNG and read
  // back.
  std::optional<RgbImage> FrameAt(double seconds) const;

 private:
  std::filesystem::path video_;
  std::filesystem::path scratch_;
};

// How many colours the rows from `top_fraction` to `bottom_fraction` of the height hold.
std::size_t DistinctColours(const RgbImage& image, double top_fraction, double bottom_fraction);

}  // namespace record_test
