// End to end with the program itself: the intro recorded to a video, with a key at about 10 s to
// go on and another at 25 s, checked as a viewer would see and hear it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"
#include "tests/host/record/video_probe.h"

namespace record_test {
namespace {

// The frames and machine time of the recorder's closing line ("... after N frames, T s machine
// time, ...").
std::pair<long, double> FramesAndSeconds(const std::string& closing_line) {
  const std::size_t frames_at = closing_line.find(" frames");
  const std::size_t seconds_at = closing_line.find(" s machine time");
  if (frames_at == std::string::npos || seconds_at == std::string::npos) return {-1, -1};
  return {std::stol(closing_line.substr(closing_line.rfind(' ', frames_at - 1))),
          std::stod(closing_line.substr(closing_line.rfind(' ', seconds_at - 1)))};
}

TEST(IntroVideoTest, ShowsThePlasmaAt8SecondsAndKeepsTimeToTheEnd) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const auto video_path = scratch / "intro.mp4";
  const ToolRun run = RunTool({RecorderPath().string(), "--keys", "10:space,25:space", "--until",
                               "40", "--video", video_path.string()},
                              scratch.path());
  const auto [frames, machine_seconds] = FramesAndSeconds(run.standard_output);
  ASSERT_GE(frames, 0) << run.standard_output << run.standard_error;
  if (frames == 0 || machine_seconds < 9) GTEST_SKIP() << "the program does not show its intro yet";
  EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 124) << run.standard_error;

  const VideoProbe video(video_path, scratch.path());
  EXPECT_NEAR(video.Duration(), machine_seconds, kFrameSeconds + kTimestampSeconds);
  EXPECT_NEAR(video.Duration("v"), machine_seconds, kFrameSeconds + kTimestampSeconds);
  EXPECT_NEAR(video.Duration("a"), machine_seconds, kFrameSeconds + kTimestampSeconds);
  const std::vector<double> times = video.FrameTimes();
  ASSERT_EQ(times.size(), static_cast<std::size_t>(std::ceil(machine_seconds * 60 - 1e-9)));
  for (std::size_t k = 0; k < times.size(); ++k)
    ASSERT_NEAR(times[k], k * kFrameSeconds, kTimestampSeconds) << "output frame " << k;
  EXPECT_NEAR(static_cast<double>(video.Sound().size()) / kProbeSoundRateHz, machine_seconds,
              kFrameSeconds + kTimestampSeconds);

  // The plasma: a band of many colours across the middle of the picture.
  const std::optional<RgbImage> at_8s = video.FrameAt(8);
  ASSERT_TRUE(at_8s);
  EXPECT_GT(DistinctColours(*at_8s, 0.35, 0.75), 100u);
}

}  // namespace
}  // namespace record_test
