// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program on the virtual PC, from the power-on screen to its exit: the screens a
// viewer sees at chosen moments, with and without the release NFO, with and without a card.
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "host/common/pc_keys.h"
#include "pc/build_machine.h"
#include "program/sequence/program.h"

namespace {

struct Sample {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Keeps the frame on display at each asked moment, a fingerprint of every frame, and the log.
class Viewer : public pc::MachineObserver {
 public:
  explicit Viewer(std::vector<double> moments_s) {
    for (double s : moments_s) pending.insert(static_cast<pc::Picoseconds>(s * 1e12));
  }
  void OnFrame(const pc::Frame& frame) override {
    while (!pending.empty() && *pending.begin() <= frame.time_ps) {
      samples[*pending.begin()] = last;
      pending.erase(pending.begin());
    }
    last = {frame.width, frame.height, frame.pixels};
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint32_t pixel : frame.pixels) hash = (hash ^ pixel) * 1099511628211ull;
    fingerprints.push_back(hash);
    if (frame.width == 512) intro_fingerprints.push_back(hash);
  }
  void OnLog(std::string_view line) override { log.emplace_back(line); }
  const Sample& At(double s) { return samples.at(static_cast<pc::Picoseconds>(s * 1e12)); }
  // The machine time of the first log line containing `text` after `after_s`, or -1.
  double TimeOf(const std::string& text, double after_s = 0) const {
    for (const std::string& line : log) {
      const double time = std::stod(line);
      if (time >= after_s && line.find(text) != std::string::npos) return time;
    }
    return -1;
  }

  std::set<pc::Picoseconds> pending;
  std::map<pc::Picoseconds, Sample> samples;
  Sample last;
  std::vector<std::uint64_t> fingerprints;
  std::vector<std::uint64_t> intro_fingerprints;  // the frames of the 256 x 256 mode
  std::vector<std::string> log;
};

std::size_t DistinctColours(const Sample& sample, int first_row, int last_row) {
  std::set<std::uint32_t> colours;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < sample.width; ++x)
      colours.insert(sample.pixels[static_cast<std::size_t>(y * sample.width + x)]);
  }
  return colours.size();
}

std::filesystem::path FreshDirectory() {
  static std::mt19937_64 random(std::random_device{}());
  auto path = std::filesystem::temp_directory_path() / ("vornask-run-" + std::to_string(random()));
  std::filesystem::create_directories(path);
  return path;
}

struct ProgramRun {
  pc::RunResult result;
  double end_s = 0;
};

ProgramRun RunProgram(pc::MachineProfile profile,
                      const std::vector<std::pair<double, std::string>>& keys, Viewer& viewer) {
  auto machine = pc::BuildMachine(profile);
  machine->set_observer(&viewer);
  machine->set_logging(true);
  for (const auto& [at_s, name] : keys) {
    const auto at = static_cast<pc::Picoseconds>(at_s * 1e12);
    machine->keyboard().Schedule(at, host::PressCodes(*host::KeyNamed(name)));
    machine->keyboard().Schedule(at + pc::Milliseconds(50),
                                 host::ReleaseCodes(*host::KeyNamed(name)));
  }
  ProgramRun run;
  run.result = machine->Run(&ProgramEntry);
  run.end_s = pc::ToSeconds(machine->now_ps());
  return run;
}

class WholeProgramTest : public ::testing::Test {
 protected:
  ~WholeProgramTest() override { std::filesystem::remove_all(directory_); }
  pc::MachineProfile Profile(bool with_nfo) {
    pc::MachineProfile profile;
    profile.dos_directory = directory_;
    if (with_nfo) {
      std::filesystem::copy_file(std::filesystem::path(VORNASK_SOURCE_DIR) / "VORNASK.NFO",
                                 directory_ / "VORNASK.NFO");
    }
    return profile;
  }
  std::filesystem::path directory_ = FreshDirectory();
};

TEST_F(WholeProgramTest, RunsItsThreeScreensAndEndsWithExitCodeZero) {
  Viewer viewer({0.5, 8, 12, 44});
  const ProgramRun run = RunProgram(Profile(true), {{10, "space"}, {45, "space"}}, viewer);
  ASSERT_EQ(run.result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(run.result.exit_code, 0);
  // The credit line under the prompt, in the text mode of the start.
  EXPECT_EQ(viewer.At(0.5).width, 720);
  EXPECT_GT(DistinctColours(viewer.At(0.5), 32, 47), 1u);
  // The intro: title, plasma and the band in the 256 x 256 mode.
  const Sample& intro = viewer.At(8);
  ASSERT_EQ(intro.width, 512);
  ASSERT_EQ(intro.height, 512);
  EXPECT_GT(DistinctColours(intro, 140, 395), 40u);
  EXPECT_GT(DistinctColours(intro, 20, 88), 3u);
  EXPECT_EQ(DistinctColours(intro, 0, 19), 1u);
  // The NFO: bright white text on black.
  const Sample& nfo = viewer.At(12);
  ASSERT_EQ(nfo.width, 720);
  EXPECT_EQ(DistinctColours(nfo, 0, 399), 2u);
  // The greetings in raster colours.
  const Sample& greetings = viewer.At(44);
  ASSERT_EQ(greetings.width, 720);
  EXPECT_GT(DistinctColours(greetings, 16, 207), 50u);
  // The scroll script: its 1,482 frames and 8 s of pauses from the character set to the mode set.
  const double nfo_start = viewer.TimeOf("AX=1110");
  const double nfo_end = viewer.TimeOf("int 10h AX=0003", nfo_start);
  EXPECT_NEAR(nfo_end - nfo_start, 1482 / 70.086 + 8.0, 0.05);
  EXPECT_LT(run.end_s, 46.5);
}

TEST_F(WholeProgramTest, WithoutTheNfoOrWithOnlyADirectoryOfItsNameTheGreetingsFollowTheIntro) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory named VORNASK.NFO" : "no VORNASK.NFO");
    if (directory) std::filesystem::create_directory(directory_ / "VORNASK.NFO");
    Viewer viewer({});
    const ProgramRun run = RunProgram(Profile(false), {{4, "space"}, {6, "space"}}, viewer);
    EXPECT_EQ(run.result.exit_code, 0);
    const double intro_end = viewer.TimeOf("int 10h AX=0003", 3.9);
    const double greetings_font = viewer.TimeOf("AX=1110", intro_end);
    EXPECT_LT(greetings_font - intro_end, 0.05);
    EXPECT_EQ(viewer.TimeOf("int 21h AX=3D00"), -1);  // nothing was opened
  }
}

TEST_F(WholeProgramTest, AKeyTypedDuringThePauseEndsTheIntroAtItsFirstTest) {
  Viewer viewer({});
  const ProgramRun run = RunProgram(Profile(false), {{0.5, "a"}, {5, "space"}}, viewer);
  EXPECT_EQ(run.result.exit_code, 0);
  const double intro_start = viewer.TimeOf("int 10h AX=0013");
  const double intro_end = viewer.TimeOf("int 10h AX=0003", intro_start);
  EXPECT_LT(intro_end - intro_start, 0.05);  // one frame of the 256 x 256 mode
}

TEST_F(WholeProgramTest, TheIntroIsFrameForFrameTheSameWithoutASoundCard) {
  Viewer with_card({});
  Viewer without_card({});
  pc::MachineProfile silent = Profile(false);
  silent.adlib = false;
  RunProgram(Profile(false), {{12, "space"}, {14, "space"}}, with_card);
  RunProgram(silent, {{12, "space"}, {14, "space"}}, without_card);
  // The card's detection takes longer without one, so the screens may shift by a frame against
  // the keys; the intro's pictures follow each other the same.
  const std::size_t compared = 500;
  ASSERT_GT(with_card.intro_fingerprints.size(), compared);
  ASSERT_GT(without_card.intro_fingerprints.size(), compared);
  with_card.intro_fingerprints.resize(compared);
  without_card.intro_fingerprints.resize(compared);
  EXPECT_EQ(with_card.intro_fingerprints, without_card.intro_fingerprints);
}

}  // namespace
