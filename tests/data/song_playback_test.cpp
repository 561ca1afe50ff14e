// SPDX-License-Identifier: GPL-2.0-or-later
// Plays the built-in song with AdPlug's HSC player on its Nuked OPL emulation (the most exact
// of its chip models) and checks what a listener would get: the loop, the level, no clipping.
#include <adplug/fprovide.h>
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/song_module.h"

namespace {

constexpr int SampleRate = 44100;
constexpr int PositionCount = 11;
constexpr double FullScale = 32768.0;

// The song's bytes as a file of the kind the player's loader accepts (it wants ".hsc").
class SongFile {
 public:
  SongFile()
      : path_(std::filesystem::path(::testing::TempDir()) /
              ("vornask_song_" + std::to_string(UniqueNumber()) + ".hsc")) {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(SongModule.data()),
              static_cast<std::streamsize>(SongModule.size()));
  }
  ~SongFile() { std::filesystem::remove(path_); }
  SongFile(const SongFile&) = delete;
  SongFile& operator=(const SongFile&) = delete;

  std::string Path() const { return path_.string(); }

 private:
  // Random, not the process id: under node every process has the same one, and the tests run
  // side by side.
  static std::uint64_t UniqueNumber() {
    static std::mt19937_64 random(std::random_device{}());
    return random();
  }

  std::filesystem::path path_;
};

struct Level {
  double rms_dbfs = 0;
  double peak_dbfs = 0;
  long saturated_samples = 0;
};

Level Measure(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
  double sum_of_squares = 0;
  int peak = 0;
  Level level;
  for (std::size_t index = begin; index < end; ++index) {
    const int sample = samples[index];
    sum_of_squares += double(sample) * sample;
    peak = std::max(peak, std::abs(sample));
    if (sample == 32767 || sample == -32768) ++level.saturated_samples;
  }
  level.rms_dbfs = 10 * std::log10(sum_of_squares / double(end - begin) / (FullScale * FullScale));
  level.peak_dbfs = 20 * std::log10(peak / FullScale);
  return level;
}

// One round of the song as the player plays it: stereo samples, and where each position began.
struct Round {
  std::vector<std::int16_t> samples;         // left, right, left, ...
  std::vector<std::size_t> position_starts;  // in samples of one channel
  std::vector<unsigned> patterns_played;
  int ticks = 0;
};

std::unique_ptr<Round> PlayOneRound(ChscPlayer& player, Copl& chip) {
  auto round = std::make_unique<Round>();
  const double samples_per_tick = SampleRate / player.getrefresh();
  double due = 0;
  constexpr int TickLimit = 10000;
  while (round->ticks < TickLimit) {
    const unsigned position = player.getorder();
    const unsigned row = player.getrow();
    const unsigned pattern = player.getpattern();
    player.update();
    // The position or row moves on only in the ticks that play a row.
    const bool row_played = player.getorder() != position || player.getrow() != row;
    if (row_played && row == 0) {
      // Back at the top: the list's loop entry sends the player to the first position.
      if (pattern >= 0x80 || (position == 0 && !round->position_starts.empty())) break;
      round->position_starts.push_back(round->samples.size() / 2);
      round->patterns_played.push_back(pattern);
    }
    ++round->ticks;
    due += samples_per_tick;
    const int count = static_cast<int>(due);
    due -= count;
    const std::size_t old_size = round->samples.size();
    round->samples.resize(old_size + 2 * static_cast<std::size_t>(count));
    chip.update(round->samples.data() + old_size, count);
  }
  return round;
}

class SongPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SongFile file;
    CNemuopl chip(SampleRate);
    ChscPlayer player(&chip);
    CProvider_Filesystem files;
    loaded_ = player.load(file.Path(), files);
    if (!loaded_) return;
    type_ = player.gettype();
    round_ = PlayOneRound(player, chip);
  }
  static void TearDownTestSuite() { round_.reset(); }

  static inline bool loaded_ = false;
  static inline std::string type_;
  static inline std::unique_ptr<Round> round_;
};

TEST_F(SongPlayback, LoadsAsAnHscModule) {
  ASSERT_TRUE(loaded_);
  EXPECT_NE(type_.find("HSC"), std::string::npos) << type_;
}

TEST_F(SongPlayback, PlaysTheElevenPositionsInOrderInOneRoundOfSixtyToNinetySeconds) {
  ASSERT_TRUE(loaded_);
  const std::vector<unsigned> expected = {0, 1, 1, 2, 2, 4, 1, 1, 3, 3, 4};
  EXPECT_EQ(round_->patterns_played, expected);
  // 11 positions of 64 rows at 2 ticks a row.
  EXPECT_EQ(round_->ticks, PositionCount * 64 * 2);
  const double seconds = double(round_->samples.size() / 2) / SampleRate;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 90.0);
}

TEST_F(SongPlayback, FirstMinuteIsAtDesktopLevelAndNeverClips) {
  ASSERT_TRUE(loaded_);
  const std::size_t minute = 60u * SampleRate * 2;
  ASSERT_GE(round_->samples.size(), minute);
  const Level level = Measure(round_->samples, 0, minute);
  EXPECT_GE(level.rms_dbfs, -20.0);
  EXPECT_LE(level.rms_dbfs, -12.0);
  EXPECT_LT(level.peak_dbfs, -1.0);
  EXPECT_EQ(level.saturated_samples, 0);
}

// Each position sounds from its first row (no silent section, no section far louder than the
// others), so a gap or a muted part in one pattern shows here.
TEST_F(SongPlayback, EveryPositionSounds) {
  ASSERT_TRUE(loaded_);
  ASSERT_EQ(round_->position_starts.size(), std::size_t{PositionCount});
  for (int position = 0; position < PositionCount; ++position) {
    const std::size_t begin = round_->position_starts[position] * 2;
    const std::size_t end = position + 1 < PositionCount ? round_->position_starts[position + 1] * 2
                                                         : round_->samples.size();
    const Level level = Measure(round_->samples, begin, end);
    EXPECT_GE(level.rms_dbfs, -24.0) << "position " << position;
    EXPECT_LE(level.rms_dbfs, -12.0) << "position " << position;
    const Level first_row = Measure(round_->samples, begin, begin + SampleRate / 10 * 2);
    EXPECT_GE(first_row.rms_dbfs, -40.0) << "position " << position << " starts silent";
  }
}

}  // namespace
