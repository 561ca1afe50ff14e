// SPDX-License-Identifier: GPL-2.0-or-later
// ffprobe and ffmpeg runs whose output goes to files and is read back.
#include "tests/host/record/video_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

// Runs ffprobe and ffmpeg on one video and turns what they leave into numbers, grey frames,
// samples or an image. Text answers pass through Probe and then Numbers, while decoded media goes
// to a fixed file name in the scratch folder and is read back whole. Those fixed names mean that a
// later call overwrites the file of an earlier one, so calls sharing a folder must not overlap. A
// tool that exits with an error records a test failure without stopping, and the method still
// returns what it could read.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // std::stod throws on text that does not begin with a number, so these lines have to be
    // dropped first.
    if (!line.empty() && line != "N/A") numbers.push_back(std::stod(line));
  }
  return numbers;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which the callers turn into an empty
  // list.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

VideoProbe::VideoProbe(std::filesystem::path video, std::filesystem::path scratch)
    : video_(std::move(video)), scratch_(std::move(scratch)) {}

std::string VideoProbe::Probe(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"ffprobe", "-v", "error"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(video_.string());
  const ToolRun run = RunTool(argv, scratch_);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  return run.standard_output;
}

double VideoProbe::Duration(const std::string& stream) const {
  const std::vector<double> numbers =
      Numbers(stream.empty() ? Probe({"-show_entries", "format=duration", "-of", "csv=p=0"})
                             : Probe({"-select_streams", stream, "-show_entries", "stream=duration",
                                      "-of", "csv=p=0"}));
  // With several matching streams the first one's duration counts.
  return numbers.empty() ? -1 : numbers.front();
}

std::vector<double> VideoProbe::FrameTimes() const {
  std::vector<double> times = Numbers(
      Probe({"-select_streams", "v", "-show_entries", "packet=pts_time", "-of", "csv=p=0"}));
  std::sort(times.begin(), times.end());  // packets come in decoding order
  return times;
}

std::vector<std::vector<std::uint8_t>> VideoProbe::TinyFrames() const {
  const auto out = scratch_ / "tiny.gray";
  // Passthrough keeps ffmpeg from repeating or dropping frames to hold a steady rate, so the list
  // matches the decoded frames one for one.
  const ToolRun run = RunTool(
      {"ffmpeg", "-v", "error", "-i", video_.string(), "-map", "0:v", "-fps_mode", "passthrough",
       "-vf",
       "scale=" + std::to_string(kTinyWidth) + ":" + std::to_string(kTinyHeight) + ":flags=area",
       "-f", "rawvideo", "-pix_fmt", "gray", "-y", out.string()},
      scratch_);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string bytes = ReadBytes(out);
  const std::size_t size = kTinyWidth * kTinyHeight;
  std::vector<std::vector<std::uint8_t>> frames;
  // Raw video has no header or separators, so frames are cut by size alone: 40 x 30 is 1200 bytes,
  // and 3000 bytes would give frames at 0 and 1200 and leave out the last 600.
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return frames;
}

std::vector<std::int16_t> VideoProbe::Sound(bool on_timeline) const {
  const auto out = scratch_ / "sound.raw";
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", video_.string(), "-map", "0:a"};
  if (on_timeline) argv.insert(argv.end(), {"-af", "aresample=async=1:first_pts=0"});
  argv.insert(argv.end(), {"-f", "s16le", "-ac", "1", "-ar", std::to_string(kProbeSoundRateHz),
                           "-y", out.string()});
  const ToolRun run = RunTool(argv, scratch_);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string bytes = ReadBytes(out);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // The samples are copied byte for byte from s16le, so their values hold on a little-endian host.
  // An odd last byte is left out by the division above.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::optional<RgbImage> VideoProbe::FrameAt(double seconds) const {
  // The last frame shown by then: seeking gives the first frame from a time on.
  const std::vector<double> times = FrameTimes();
  // With frames at 0, 0.016667 and 0.033333, asking for 0.02 finds 0.033333 and steps back to
  // 0.016667. The small addition lets a time that falls just short of a frame's through rounding
  // still pick that frame. A time before the first frame stays as it is.
  const auto after = std::upper_bound(times.begin(), times.end(), seconds + 1e-7);
  if (after != times.begin()) seconds = *(after - 1);
  char at[32];
  std::snprintf(at, sizeof at, "%.6f", seconds);
  const auto out = scratch_ / "frame.png";
  const ToolRun run = RunTool({"ffmpeg", "-v", "error", "-ss", at, "-i", video_.string(),
                               "-frames:v", "1", "-y", out.string()},
                              scratch_);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  return ReadRgbPng(out);
}

std::size_t DistinctColours(const RgbImage& image, double top_fraction, double bottom_fraction) {
  std::set<std::uint32_t> colours;
  // The top row is included and the bottom one is not, so bands that meet share no row: 0.25 to
  // 0.5 of 400 rows is 100 to 199. Fractions must stay within 0 to 1 to keep the rows inside the
  // image.
  for (int y = static_cast<int>(image.height * top_fraction);
       y < static_cast<int>(image.height * bottom_fraction); ++y) {
    for (int x = 0; x < image.width; ++x) colours.insert(image.Pixel(x, y));
  }
  return colours.size();
}

}  // namespace record_test
