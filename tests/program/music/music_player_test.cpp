// SPDX-License-Identifier: GPL-2.0-or-later
// The music player against the kit: which kit calls each operation makes, and what is then
// heard and hooked.
#include "program/music/music_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/song_module.h"
#include "pc/adlib/opl_timing.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/hsc/hsc_player_kit.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "tests/pc/hsc/test_module.h"

namespace {

class Recorder : public pc::MachineObserver {
 public:
  void OnSamples(std::span<const std::int16_t> block) override {
    // Blocks are joined in order from the machine's start, so an index in samples is also a
    // position in machine time, which SamplesNow relies on.
    samples.insert(samples.end(), block.begin(), block.end());
  }
  void OnLog(std::string_view line) override {
    // Only the kit's calls: "<time> player kit: <call>".
    const std::size_t at = line.find("player kit: ");
    // The searched text is 12 characters long; what follows it is the call itself, such as "stop".
    if (at != std::string_view::npos) kit_calls.emplace_back(line.substr(at + 12));
  }
  std::vector<std::int16_t> samples;
  std::vector<std::string> kit_calls;
};

class MusicPlayerTest : public ::testing::Test {
 protected:
  // The machine is built first and then made the current one; the scope refers to it, so machine_
  // must stay declared before scope_.
  MusicPlayerTest() : machine_(pc::BuildMachine(pc::MachineProfile{})), scope_(*machine_) {
    machine_->set_observer(&recorder_);
    // Logging has to be on before a test creates its player, because the detection in the player's
    // constructor is already one of the expected calls.
    machine_->set_logging(true);
    kit_ = pc::HscPlayerKit::On(*machine_);
    song_ = pc::PlaceInDataSegment(test_module::BuildElevenPositions());
    other_song_ = pc::PlaceInDataSegment(test_module::Build({1, 0, 0xFF}));
  }

  int Peak(std::size_t first, std::size_t last) const {
    int peak = 0;
    // The range excludes last and is cut to what has been recorded. An empty range gives 0, which
    // a test for silence would accept.
    for (std::size_t i = first; i < std::min(last, recorder_.samples.size()); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(recorder_.samples[i])));
    return peak;
  }
  std::size_t SamplesNow() const {
    // Turns the current machine time into an index into the recorded samples, so that tests can
    // mark moments and later measure the sound between them.
    return static_cast<std::size_t>(pc::OplSamplesBefore(machine_->now_ps()));
  }
  static std::string StartOf(pc::FarPointer song) {
    char text[32];
    // Written the way the kit logs a start, segment and offset as four upper-case hex digits each,
    // since the result is compared as text.
    std::snprintf(text, sizeof text, "start %04X:%04X", song.segment, song.offset);
    return text;
  }

  std::unique_ptr<pc::Machine> machine_;
  pc::CurrentMachineScope scope_;
  Recorder recorder_;
  pc::HscPlayerKit* kit_ = nullptr;
  pc::FarPointer song_;
  pc::FarPointer other_song_;
};

// The inner block ends the player's life before the log is read, so a stop call made by the
// destructor would show up in it.
TEST_F(MusicPlayerTest, InitDetectsAndDoneWithoutPlayMakesNoStopCall) {
  {
    MusicPlayer player;
    EXPECT_EQ(player.Song, pc::FarPointer{});
    EXPECT_FALSE(player.SongOwned);
    EXPECT_FALSE(player.Playing);
    player.SetSong(song_);
    EXPECT_FALSE(player.Playing);
  }
  EXPECT_EQ(recorder_.kit_calls, (std::vector<std::string>{"detect 0000 -> 0388h"}));
}

TEST_F(MusicPlayerTest, InitWaitsThirtyMillisecondsAfterDetection) {
  StartConsole();  // calibrates the delay loop
  const pc::Picoseconds before_ps = machine_->now_ps();
  MusicPlayer player;
  const double elapsed_ms = pc::ToSeconds(machine_->now_ps() - before_ps) * 1000;
  // The lower limit proves the wait and the upper one that nothing else of note takes time: 30 ms
  // plus about 0.25 ms of detection.
  EXPECT_GT(elapsed_ms, 30.0);
  EXPECT_LT(elapsed_ms, 32.0);  // the detection itself takes a quarter of a millisecond
}

TEST_F(MusicPlayerTest, PlayWithoutASongDoesNothing) {
  MusicPlayer player;
  // The song pointer is still null here, and Play must leave both the player's flag and the kit
  // alone.
  player.Play();
  EXPECT_FALSE(player.Playing);
  EXPECT_FALSE(kit_->playing());
}

TEST_F(MusicPlayerTest, SecondPlayDoesNotRestartTheSong) {
  MusicPlayer player;
  player.SetSong(song_);
  player.Play();
  EXPECT_TRUE(player.Playing);
  machine_->Advance(5 * pc::kPicosecondsPerSecond);
  const int position = kit_->order_position();
  const int row = kit_->row();
  // With 64 rows to a position, the song must be beyond position 1, row 0. A restart would then
  // move it visibly back; without this check the comparison below could pass by chance.
  ASSERT_GT(position * 64 + row, 64);
  player.Play();
  EXPECT_EQ(kit_->order_position(), position);
  EXPECT_EQ(kit_->row(), row);
  // The position alone might hide a restart, so the log must also show exactly one start of this
  // song.
  EXPECT_EQ(std::count(recorder_.kit_calls.begin(), recorder_.kit_calls.end(), StartOf(song_)), 1);
}

TEST_F(MusicPlayerTest, SetSongOnAPlayingSongSilencesItAndTheNewOnePlaysAfterPlay) {
  // Read before any song plays, so it is the vector that stopping has to put back.
  const pc::FarPointer bios_tick = machine_->GetVector(0x1C);
  MusicPlayer player;
  player.SetSong(song_);
  player.Play();
  machine_->Advance(pc::Milliseconds(500));
  const std::size_t before_switch = SamplesNow();
  player.SetSong(other_song_);
  // Marked again after the call, so that sound made while SetSong was still stopping the old song
  // does not count as part of the silence.
  const std::size_t switched = SamplesNow();
  EXPECT_FALSE(player.Playing);
  EXPECT_FALSE(kit_->playing());
  EXPECT_EQ(machine_->GetVector(0x1C), bios_tick);
  EXPECT_EQ(player.Song, other_song_);
  // Half a second without Play: the new song is set but must not be heard yet.
  machine_->Advance(pc::Milliseconds(500));
  const std::size_t replayed = SamplesNow();
  player.Play();
  machine_->Advance(pc::Milliseconds(500));

  // Looks at the last 5000 samples before the switch, to show that the old song was sounding and
  // the silence after it is not just a song that never played.
  EXPECT_GT(Peak(before_switch - 5000, before_switch), 2000);
  EXPECT_LE(Peak(switched, replayed), 1);  // silence, within the chip's last step
  EXPECT_GT(Peak(replayed, SamplesNow()), 2000);
  // Compared while the player still exists, so the only stop in the list is the one made by
  // SetSong.
  EXPECT_EQ(recorder_.kit_calls, (std::vector<std::string>{"detect 0000 -> 0388h", StartOf(song_),
                                                           "stop", StartOf(other_song_)}));
}

TEST_F(MusicPlayerTest, DoneStopsThePlayingSongAndUnhooksTheTick) {
  const pc::FarPointer bios_tick = machine_->GetVector(0x1C);
  {
    MusicPlayer player;
    player.SetSong(song_);
    player.Play();
    EXPECT_EQ(machine_->GetVector(0x1C), pc::kPlayerKitTickHandler);
    // The song gets time to run before the block ends and the destructor has to stop it.
    machine_->Advance(pc::Milliseconds(300));
  }
  EXPECT_EQ(machine_->GetVector(0x1C), bios_tick);
  EXPECT_FALSE(kit_->playing());
  EXPECT_EQ(recorder_.kit_calls.back(), "stop");
  const std::int64_t ticks = kit_->ticks_played();
  machine_->Advance(pc::Milliseconds(300));
  // The kit's own tick count must stand still while machine time goes on, which shows that nothing
  // calls its handler any more.
  EXPECT_EQ(kit_->ticks_played(), ticks);
}

// The intro's own course: the built-in module, the player, and as long as the song takes.
TEST(MusicPlayerBuiltInSong, PlaysItsElevenPositionsAndStartsAgain) {
  auto machine = pc::BuildMachine(pc::MachineProfile{.adlib = false});  // the course needs no sound
  pc::CurrentMachineScope scope(*machine);
  pc::HscPlayerKit* kit = pc::HscPlayerKit::On(*machine);
  MusicPlayer player;
  player.SetSong(pc::PlaceInDataSegment(SongModule));
  player.Play();
  ASSERT_TRUE(kit->playing());
  std::vector<int> positions{kit->order_position()};
  // Collects 14 positions, enough for the end mark and the first two of the second round. The
  // limit of 600 seconds of machine time ends the loop if the song gets stuck.
  while (positions.size() < 14 && machine->now_ps() < 600 * pc::kPicosecondsPerSecond) {
    // The step is shorter than a timer tick of about 55 ms, so a position that lasts for a single
    // row is not missed.
    machine->Advance(pc::Milliseconds(20));
    if (kit->order_position() != positions.back()) positions.push_back(kit->order_position());
  }
  // Position 11 is the end mark, where the player stays until its next row.
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
}

TEST(MusicPlayerBuiltInSong, Sounds) {
  auto machine = pc::BuildMachine(pc::MachineProfile{});
  pc::CurrentMachineScope scope(*machine);
  Recorder recorder;
  machine->set_observer(&recorder);
  {
    MusicPlayer player;
    player.SetSong(pc::PlaceInDataSegment(SongModule));
    player.Play();
    machine->Advance(3 * pc::kPicosecondsPerSecond);
  }
  const auto loudest =
      std::max_element(recorder.samples.begin(), recorder.samples.end(),
                       [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
  // Without any samples the search returns the end, which must not be dereferenced below.
  ASSERT_NE(loudest, recorder.samples.end());
  EXPECT_GT(std::abs(*loudest), 2000);
  EXPECT_LT(std::abs(*loudest), 32767);  // not clipped
}

}  // namespace
