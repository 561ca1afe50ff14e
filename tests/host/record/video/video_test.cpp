// SPDX-License-Identifier: GPL-2.0-or-later
// End to end: synthetic runs recorded to video files, which ffprobe and ffmpeg then take apart:
// their length, their frame times (each machine frame's own, or a constant rate's), what each
// output frame shows, their sound and its sync.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/record/video/video_writer.h"
#include "tests/host/record/synthetic_run.h"
#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"
#include "tests/host/record/video_probe.h"

namespace record_test {
namespace {

std::uint32_t TinyNumber(const std::vector<std::uint8_t>& frame) {
  return DecodeNumber([&](int block) { return frame[kTinyWidth + 4 * block + 2]; });
}

bool TinyBarLit(const std::vector<std::uint8_t>& frame) {
  int sum = 0;
  for (int x = 0; x < kTinyWidth; ++x) sum += frame[27 * kTinyWidth + x];
  return sum / kTinyWidth >= 128;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg(scratch_.path())) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  }

  SyntheticOutcome Record(const SyntheticScript& script, const std::string& name) {
    record::RecordingOptions options;
    options.video.path = scratch_ / name;
    SyntheticOutcome outcome = RecordSyntheticRun(script, options);
    for (const std::string& error : outcome.result.errors) ADD_FAILURE() << error;
    return outcome;
  }

  // The checks every video must pass, whatever its container. At the machine's own times
  // (`frames_per_second` 0) the video is a black picture at 0 and then every machine frame from
  // the moment it was finished; at a constant rate, output frame k shows the frame on display at
  // k / rate. Times are taken from the first frame's, which a container may move a few
  // milliseconds, with the sound, for its sound codec; and Matroska keeps times to the
  // millisecond.
  void CheckTimeFramesAndSound(const SyntheticOutcome& outcome, const VideoProbe& video,
                               int frames_per_second = 0) {
    const double machine_seconds = pc::ToSeconds(outcome.result.machine_time_ps);
    const double last_period = frames_per_second > 0 ? 1.0 / frames_per_second : 1.0 / 57;
    for (const char* stream : {"v", "a"}) {
      const double duration = video.Duration(stream);  // not every container says
      if (duration >= 0) {
        EXPECT_NEAR(duration, machine_seconds, last_period + kTimestampSeconds) << stream;
      }
    }

    std::vector<double> expected_times;
    std::vector<std::uint32_t> expected_numbers;
    if (frames_per_second > 0) {
      for (std::uint64_t k = 0; k < std::ceil(machine_seconds * frames_per_second - 1e-9); ++k) {
        // k / rate s, rounded down to the picosecond, worked out here on its own.
        const std::uint64_t rate = static_cast<std::uint64_t>(frames_per_second);
        const auto at_ps = static_cast<pc::Picoseconds>(k / rate * 1'000'000'000'000u +
                                                        k % rate * 1'000'000'000'000u / rate);
        expected_times.push_back(pc::ToSeconds(at_ps));
        const std::int64_t shown = FrameOnDisplay(outcome.frame_end_ps, at_ps);
        expected_numbers.push_back(shown < 0 ? 0u
                                             : static_cast<std::uint32_t>(shown) % kNumberModulus);
      }
    } else {
      expected_times.push_back(0);
      expected_numbers.push_back(0);  // black: all blocks dark, as frame 0's number
      for (std::size_t n = 0; n < outcome.frame_end_ps.size(); ++n) {
        expected_times.push_back(pc::ToSeconds(outcome.frame_end_ps[n]));
        expected_numbers.push_back(static_cast<std::uint32_t>(n) % kNumberModulus);
      }
    }
    const std::vector<double> times = video.FrameTimes();
    ASSERT_EQ(times.size(), expected_times.size());
    const double start = times.front();
    EXPECT_GE(start, 0);
    EXPECT_LT(start, 0.01);
    EXPECT_NEAR(video.Duration() - start, machine_seconds, last_period + kTimestampSeconds);
    for (std::size_t k = 0; k < times.size(); ++k) {
      ASSERT_NEAR(times[k] - start, expected_times[k], kTimestampSeconds) << "output frame " << k;
    }

    const auto frames = video.TinyFrames();
    ASSERT_EQ(frames.size(), times.size());
    int wrong = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      if (TinyNumber(frames[k]) != expected_numbers[k] && ++wrong <= 5) {
        ADD_FAILURE() << "output frame " << k << " shows frame " << TinyNumber(frames[k])
                      << ", not " << expected_numbers[k];
      }
    }
    EXPECT_EQ(wrong, 0);

    // The sound lasts as long as the run (an AAC stream may end in a padded block of 1,024
    // samples), and each marked frame's bar and tone start together, at the frame's machine time.
    EXPECT_NEAR(static_cast<double>(video.Sound().size()) / kProbeSoundRateHz, machine_seconds,
                1024.0 / kProbeSoundRateHz + kTimestampSeconds);
    const std::vector<std::int16_t> sound = video.Sound(true);
    ASSERT_FALSE(outcome.onset_ps.empty());
    for (const pc::Picoseconds onset_ps : outcome.onset_ps) {
      const double onset = pc::ToSeconds(onset_ps);
      SCOPED_TRACE("mark at " + std::to_string(onset) + " s");
      const double search_from = std::max(0.0, onset - 0.3);
      const auto heard =
          std::find_if(sound.begin() + static_cast<std::ptrdiff_t>(search_from * kProbeSoundRateHz),
                       sound.end(), [](std::int16_t level) { return std::abs(level) > 3000; });
      ASSERT_NE(heard, sound.end());
      const double heard_at = static_cast<double>(heard - sound.begin()) / kProbeSoundRateHz;
      std::size_t seen = 0;
      while (seen < frames.size() && (times[seen] < search_from || !TinyBarLit(frames[seen])))
        ++seen;
      ASSERT_LT(seen, frames.size());
      const double seen_at = times[seen];
      EXPECT_NEAR(heard_at - start, onset, 0.003);
      EXPECT_GE(seen_at - start, onset - kTimestampSeconds);
      EXPECT_NEAR(seen_at, heard_at, kFrameSeconds + kTimestampSeconds);
    }
  }

  TestScratch scratch_;
};

TEST_F(VideoTest, Mp4KeepsMachineTimeFrameByFrameWithItsSound) {
  SyntheticScript script;
  script.text_mode_from_ps = 9 * pc::kPicosecondsPerSecond;
  script.length_ps = 12 * pc::kPicosecondsPerSecond;
  script.marks_ps = {pc::Milliseconds(2'500), pc::Milliseconds(11'000)};
  const SyntheticOutcome outcome = Record(script, "run.mp4");
  const VideoProbe video(scratch_ / "run.mp4", scratch_.path());

  EXPECT_EQ(video.Probe({"-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0"}),
            "h264,960,720\naac\n");
  CheckTimeFramesAndSound(outcome, video);

  // A frame decoded at 8 s is the intro's frame on display then, with its band of colours.
  const std::optional<RgbImage> at_8s = video.FrameAt(8);
  ASSERT_TRUE(at_8s);
  EXPECT_EQ(DecodeNumber([&](int block) {
              return static_cast<int>(at_8s->Pixel(96 * block + 48, 36) >> 8 & 0xFF);
            }),
            FrameOnDisplay(outcome.frame_end_ps, 8 * pc::kPicosecondsPerSecond) % kNumberModulus);
  EXPECT_GT(DistinctColours(*at_8s, 0.35, 0.75), 1000u);
  EXPECT_LT(DistinctColours(*at_8s, 0.15, 0.30), 50u);
}

TEST_F(VideoTest, OtherContainersSizesAndAConstantRateKeepTimeToo) {
  struct Case {
    std::string name;
    int width;
    int height;
    int frames_per_second;
    std::string codecs;
  };
  const Case cases[] = {{"run.mkv", 640, 480, 0, "h264,640,480\nflac\n"},
                        {"run.webm", 960, 720, 0, "vp9,960,720\nopus\n"},
                        {"steady.mp4", 640, 480, 60, "h264,640,480\naac\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticScript script;
    script.text_mode_from_ps = pc::Milliseconds(1'500);
    script.length_ps = 3 * pc::kPicosecondsPerSecond;
    script.marks_ps = {pc::Milliseconds(2'000)};
    record::RecordingOptions options;
    options.video.path = scratch_ / c.name;
    options.video.width = c.width;
    options.video.height = c.height;
    options.video.frames_per_second = c.frames_per_second;
    const SyntheticOutcome outcome = RecordSyntheticRun(script, options);
    for (const std::string& error : outcome.result.errors) ADD_FAILURE() << error;
    const VideoProbe video(scratch_ / c.name, scratch_.path());
    EXPECT_EQ(video.Probe({"-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0"}),
              c.codecs);
    CheckTimeFramesAndSound(outcome, video, c.frames_per_second);
  }
}

}  // namespace
}  // namespace record_test
