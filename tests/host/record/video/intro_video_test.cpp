// SPDX-License-Identifier: GPL-2.0-or-later
// End to end with the program itself: the intro, ended by a key at 4 s, and the NFO viewer's
// scroll recorded to a video, checked as a viewer would see it: every frame the machine finished
// is in the video once, at its own time, so each interval is one of the display's frame periods.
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

// The display's frame periods: 449 lines of 800 dots at 25.175 MHz (text), 549 lines of 800
// dots at the same clock (the intro's 256 x 256 mode).
constexpr double kTextPeriod = 449.0 * 800 / 25'175'000;
constexpr double kIntroPeriod = 549.0 * 800 / 25'175'000;

TEST(IntroVideoTest, EveryFrameOfTheIntroAndTheNfoScrollAtItsOwnTime) {
  TestScratch scratch;
  if (!HaveFfmpeg(scratch.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const auto video_path = scratch / "intro.mp4";
  const ToolRun run = RunTool({RecorderPath().string(), "--keys", "4:space", "--until", "16",
                               "--dir", VORNASK_SOURCE_DIR, "--video", video_path.string()},
                              scratch.path());
  const auto [frames, machine_seconds] = FramesAndSeconds(run.standard_output);
  ASSERT_GT(frames, 0) << run.standard_output << run.standard_error;
  EXPECT_EQ(run.exit_status, 124) << run.standard_error;

  const VideoProbe video(video_path, scratch.path());
  EXPECT_NEAR(video.Duration("a"), machine_seconds, kFrameSeconds + kTimestampSeconds);
  // A black picture at 0, then each machine frame.
  const std::vector<double> times = video.FrameTimes();
  ASSERT_EQ(times.size(), static_cast<std::size_t>(frames) + 1);
  EXPECT_EQ(times.front(), 0);
  int text = 0, intro = 0, other = 0;
  for (std::size_t k = 2; k < times.size(); ++k) {
    const double interval = times[k] - times[k - 1];
    if (std::abs(interval - kTextPeriod) < 2e-6) {
      ++text;
    } else if (std::abs(interval - kIntroPeriod) < 2e-6) {
      ++intro;
    } else {
      ++other;  // where a mode set restarted the frame
      EXPECT_LT(interval, 2 * kIntroPeriod) << "frame " << k;
    }
  }
  // The intro from about 2 s to 4 s; the start-up text before it and the NFO viewer after it.
  EXPECT_GT(intro, 90);
  EXPECT_GT(text, 700);
  EXPECT_LE(other, 8);

  // The plasma: a band of many colours across the middle of the picture.
  const std::optional<RgbImage> at_3s = video.FrameAt(3);
  ASSERT_TRUE(at_3s);
  EXPECT_GT(DistinctColours(*at_3s, 0.35, 0.75), 100u);
}

}  // namespace
}  // namespace record_test
