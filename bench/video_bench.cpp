// SPDX-License-Identifier: GPL-2.0-or-later
// Host cost of the recorder's video: scaling a frame, making videos of ten seconds of the intro's
// plasma mode and of a text screen, and recording the whole program with and without a video,
// as multiples of real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/record/recording.h"
#include "host/record/staging/staged_files.h"
#include "host/record/video/video_picture.h"
#include "host/record/video/video_writer.h"
#include "program/sequence/program.h"

namespace {

// Times the recorder at three depths: VideoPicture alone, VideoWriter fed by hand, and a full
// Recording of the program. PlasmaFrames and TextFrames draw the input, which MakeVideo passes to
// a writer and ScaleAlternateFrames to a picture, while RecordWholeProgram gets its frames from
// the running program. The input is drawn before the timing loops start, so its cost stays out of
// the figures. Where a step reports an error, the benchmark is marked as skipped with that message
// and returns.
constexpr pc::Picoseconds kIntroFramePs = 17'452'006'980;  // 57.3 Hz
constexpr pc::Picoseconds kTextFramePs = 14'267'370'523;   // 70.09 Hz
constexpr int kVideoSeconds = 10;

// A moving plasma of smooth colour bands in the middle of a 512 x 512 frame, as the intro shows.
std::vector<pc::Frame> PlasmaFrames(int count) {
  std::vector<pc::Frame> frames(count);
  for (int n = 0; n < count; ++n) {
    pc::Frame& frame = frames[n];
    frame.width = 512;
    frame.height = 512;
    frame.pixels.assign(512 * 512, 0);
    for (int y = 180; y < 384; ++y) {
      for (int x = 0; x < 512; ++x) {
        const double v = std::sin(x / 23.0 + n * 0.11) + std::sin(y / 17.0 - n * 0.07) +
                         std::sin((x + y) / 31.0 + n * 0.05);
        // The three sines sum to between -3 and 3, so level lies within 0 to 252: it fits a byte,
        // and 255 - level cannot go below zero.
        const auto level = static_cast<std::uint32_t>((v + 3) * 42);
        // Red rises as green falls, in steps of four because the low two bits are masked off. For
        // v = 0, level is 126, red 0x7C and green 0x80, which gives 0x7C8040.
        frame.pixels[y * 512 + x] = (level & 0xFC) << 16 | ((255 - level) & 0xFC) << 8 | 0x40;
      }
    }
  }
  return frames;
}

// A screen of text, white on blue, with a cursor that blinks every 8 frames.
std::vector<pc::Frame> TextFrames() {
  std::vector<pc::Frame> frames(2);
  for (int n = 0; n < 2; ++n) {
    pc::Frame& frame = frames[n];
    frame.width = 720;
    frame.height = 400;
    frame.pixels.assign(720 * 400, 0x0000AA);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 720; ++x) {
        // Cells are 9 x 16 pixels, 80 to a row: the pixel at x = 9, y = 16 lies in cell 81.
        const int cell = (y / 16) * 80 + x / 9;
        // 7919 leaves 2 when divided by 13, so 8 cells of every 13 carry ink: cell 1 gives 2 and
        // stays blank, cell 3 gives 6 and is drawn. The bounds on x and y keep a gap between
        // characters and lines, and the last term knocks out a quarter of the pixels to give the
        // cells some texture.
        const bool ink = (cell * 7919 % 13) > 4 && (x % 9) < 7 && (y % 16) > 2 && (y % 16) < 13 &&
                         ((x * 5 + y * 3 + cell) % 4) != 0;
        if (ink) frame.pixels[y * 720 + x] = 0xFFFFFF;
      }
    }
    if (n == 1) {
      // The cursor is two scan lines at the foot of the first cell of text row 14, y = 237 and
      // 238.
      for (int y = 14 * 16 + 13; y < 14 * 16 + 15; ++y)
        for (int x = 0; x < 9; ++x) frame.pixels[y * 720 + x] = 0xFFFFFF;
    }
  }
  std::vector<pc::Frame> blinking;
  // Entries 0 to 7 are the picture without the cursor, 8 to 15 the one with it.
  for (int n = 0; n < 16; ++n) blinking.push_back(frames[n / 8]);
  return blinking;
}

// Takes the frames by value because it stamps each with a new number and time as it goes round
// them. The folder and the sound buffer are made once, outside the timed loop; the writer's
// construction, start and finish are inside it and count.
void MakeVideo(benchmark::State& state, std::vector<pc::Frame> frames, pc::Picoseconds period_ps,
               const std::string& name, bool lossless = false) {
  record::PrivateTempFolder folder;
  std::string error;
  if (!folder.Create(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::int16_t> sound(1024, 0);
  for (auto _ : state) {
    record::VideoOptions options;
    options.path = folder.path() / name;
    options.lossless = lossless;
    record::VideoWriter writer(options, kVideoSeconds * pc::kPicosecondsPerSecond);
    if (!writer.Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const pc::Picoseconds end_ps = kVideoSeconds * pc::kPicosecondsPerSecond;
    std::uint64_t number = 0;
    // A frame carries the time at which it ends, so the first comes one period in, not at 0. Ten
    // seconds hold 573 frames of the plasma and 700 of the text screen.
    for (pc::Picoseconds t = period_ps; t <= end_ps; t += period_ps, ++number) {
      // The pictures repeat but the numbers go on: with 64 pictures, frame 64 shows picture 0
      // again, numbered 64.
      pc::Frame& frame = frames[number % frames.size()];
      frame.number = number;
      frame.time_ps = t;
      writer.OnFrame(frame);
      writer.OnSamples(sound);
    }
    // Inside the loop, so that the time to complete the file is part of the measurement.
    if (!writer.Finish(end_ps, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  // kIsRate divides by the elapsed time, which UseRealTime makes wall time: ten seconds of video
  // made in two give 5.
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVideoSeconds, benchmark::Counter::kIsRate);
}

void BM_VideoOfPlasmaMode(benchmark::State& state) {
  MakeVideo(state, PlasmaFrames(64), kIntroFramePs, "plasma.mp4");
}
BENCHMARK(BM_VideoOfPlasmaMode)->Unit(benchmark::kSecond)->UseRealTime();

void BM_VideoOfTextMode(benchmark::State& state) {
  MakeVideo(state, TextFrames(), kTextFramePs, "text.mp4");
}
BENCHMARK(BM_VideoOfTextMode)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LosslessVideoOfPlasmaMode(benchmark::State& state) {
  MakeVideo(state, PlasmaFrames(64), kIntroFramePs, "plasma.mkv", true);
}
BENCHMARK(BM_LosslessVideoOfPlasmaMode)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LosslessVideoOfTextMode(benchmark::State& state) {
  MakeVideo(state, TextFrames(), kTextFramePs, "text.mkv", true);
}
BENCHMARK(BM_LosslessVideoOfTextMode)->Unit(benchmark::kSecond)->UseRealTime();

// The frames and period are those of BM_VideoOfPlasmaMode; only the file name differs, so the two
// figures can be compared directly.
void BM_VideoOfPlasmaModeAsWebm(benchmark::State& state) {
  MakeVideo(state, PlasmaFrames(64), kIntroFramePs, "plasma.webm");
}
BENCHMARK(BM_VideoOfPlasmaModeAsWebm)->Unit(benchmark::kSecond)->UseRealTime();

// The whole program as the end-to-end test runs it: the intro, a key at 10 s, the greetings, a
// key at 25 s that ends it.
void RecordWholeProgram(benchmark::State& state, const std::string& video_name,
                        bool lossless = false) {
  record::PrivateTempFolder folder;
  std::string error;
  if (!folder.Create(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double machine_seconds = 0;
  for (auto _ : state) {
    record::RecordingOptions options;
    options.profile.dos_directory = folder.path();  // nothing of the host's for DOS to find
    options.keys = *host::ParseKeyScript("10:space,25:space", &error);
    // A limit beyond the key at 25 s, so that the key and not the limit is what normally ends the
    // run.
    options.until_ps = 40 * pc::kPicosecondsPerSecond;
    // An empty name leaves the video path as the options had it, which is how the run without a
    // video is asked for.
    if (!video_name.empty()) options.video.path = folder.path() / video_name;
    options.video.lossless = lossless;
    record::Recording recording(options);
    const record::RecordingResult result = recording.Run(&ProgramEntry);
    if (!result.errors.empty()) {
      state.SkipWithError(result.errors.front().c_str());
      return;
    }
    // Summed from what each run reports, as a run may end before the limit; assuming 40 s would
    // inflate the rate.
    machine_seconds += pc::ToSeconds(result.machine_time_ps);
  }
  state.counters["x_real_time"] = benchmark::Counter(machine_seconds, benchmark::Counter::kIsRate);
}

void BM_WholeProgramWithVideo(benchmark::State& state) {
  RecordWholeProgram(state, "program.mp4");
}
BENCHMARK(BM_WholeProgramWithVideo)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WholeProgramWithLosslessVideo(benchmark::State& state) {
  RecordWholeProgram(state, "program.mkv", true);
}
BENCHMARK(BM_WholeProgramWithLosslessVideo)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WholeProgramWithoutVideo(benchmark::State& state) {
  RecordWholeProgram(state, "");
}
BENCHMARK(BM_WholeProgramWithoutVideo)->Unit(benchmark::kSecond)->UseRealTime();

// Alternate frames, so that each call scales and converts a frame that differs from the last
// (without their changed rows: every row is done again).
void ScaleAlternateFrames(benchmark::State& state, const pc::Frame& first,
                          const pc::Frame& second) {
  // One picture serves all the iterations, so its construction is not timed.
  record::VideoPicture picture(960, 720, record::RawPictureFormat::kI420);
  bool odd = false;
  for (auto _ : state) {
    picture.Show(odd ? second : first);
    odd = !odd;
    benchmark::DoNotOptimize(picture.bytes().data());
  }
}

void BM_VideoPictureOfTextFrame(benchmark::State& state) {
  const std::vector<pc::Frame> frames = TextFrames();
  // 0 and 8 are the nearest pair that differ, by the cursor alone; 0 and 1 are the same picture.
  ScaleAlternateFrames(state, frames[0], frames[8]);
}
BENCHMARK(BM_VideoPictureOfTextFrame)->Unit(benchmark::kMicrosecond);

void BM_VideoPictureOfPlasmaFrame(benchmark::State& state) {
  const std::vector<pc::Frame> frames = PlasmaFrames(2);
  ScaleAlternateFrames(state, frames[0], frames[1]);
}
BENCHMARK(BM_VideoPictureOfPlasmaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
