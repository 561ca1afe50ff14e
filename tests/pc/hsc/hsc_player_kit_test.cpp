// SPDX-License-Identifier: GPL-2.0-or-later
// The player kit on a whole PC: detection through the ports, the tick handler's lifetime, the
// tick rate, the order list's course and the sound that reaches the card.
#include "pc/hsc/hsc_player_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/adlib/adlib_card.h"
#include "pc/adlib/opl_timing.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/player_kit.h"
#include "tests/pc/hsc/test_module.h"

namespace pc {
namespace {

// Drives the player kit through register calls on a whole machine and judges it by the returned
// registers, the timer vector, the tick count and the recorded sound. The fixture builds the
// machine, makes it the current one and attaches a recorder for samples and log lines. Detect,
// Start and Stop load the registers for one call each; the tests then advance the machine so that
// ticks arrive and samples come out. Tick and order list cases run without a card, since the ticks
// come from the timer either way.
class Recorder : public MachineObserver {
 public:
  void OnSamples(std::span<const std::int16_t> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
  }
  void OnLog(std::string_view line) override { log.emplace_back(line); }
  std::vector<std::int16_t> samples;
  std::vector<std::string> log;
};

class PlayerKitTest : public ::testing::Test {
 protected:
  explicit PlayerKitTest(bool adlib = true)
      : machine_(BuildMachine(MachineProfile{.adlib = adlib})), scope_(*machine_) {
    machine_->set_observer(&recorder_);
    kit_ = HscPlayerKit::On(*machine_);
  }

  // AH = 04h with the port in BX; port 0 lets the kit search. Success is carry clear with the port
  // in AX, failure carry set with FFFFh.
  Registers Detect(std::uint16_t port) {
    Registers registers;
    registers.ax = 0x0400;
    registers.bx = port;
    CallPlayerKit(registers);
    return registers;
  }
  // AH = 00h with ES:SI at the module. BX keeps its default, as a start with BX = 1 is refused.
  Registers Start(const std::vector<std::uint8_t>& module) {
    const FarPointer address = PlaceInDataSegment(module);
    Registers registers;
    registers.ax = 0x0000;
    registers.es = address.segment;
    registers.si = address.offset;
    CallPlayerKit(registers);
    return registers;
  }
  void Stop() {
    Registers registers;
    registers.ax = 0x0200;
    CallPlayerKit(registers);
  }
  // Largest magnitude in [first, last), with `last` cut to what was recorded; an empty range gives
  // 0. Samples widen to int before abs, so -32768 counts as 32768.
  int Peak(std::size_t first, std::size_t last) const {
    int peak = 0;
    for (std::size_t i = first; i < std::min(last, recorder_.samples.size()); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(recorder_.samples[i])));
    return peak;
  }

  std::unique_ptr<Machine> machine_;
  // Declared after machine_, so it is set up once the machine exists and ends before the machine
  // goes. CallPlayerKit takes no machine and relies on it.
  CurrentMachineScope scope_;
  Recorder recorder_;
  HscPlayerKit* kit_ = nullptr;
};

class PlayerKitWithoutCardTest : public PlayerKitTest {
 protected:
  PlayerKitWithoutCardTest() : PlayerKitTest(false) {}
};

TEST_F(PlayerKitTest, DetectsTheCardAt388hAndSendsOutputThere) {
  ASSERT_NE(kit_, nullptr);
  const Registers probed = Detect(0);
  EXPECT_FALSE(probed.carry);
  EXPECT_EQ(probed.ax, 0x388);
  EXPECT_EQ(kit_->base_port(), 0x388);
  // A failed probe must leave the port found earlier in place.
  const Registers elsewhere = Detect(0x220);
  EXPECT_TRUE(elsewhere.carry);
  EXPECT_EQ(elsewhere.ax, 0xFFFF);
  EXPECT_EQ(kit_->base_port(), 0x388);
  EXPECT_FALSE(Detect(0x388).carry);
}

TEST_F(PlayerKitWithoutCardTest, DetectionFails) {
  const Registers probed = Detect(0);
  EXPECT_TRUE(probed.carry);
  EXPECT_EQ(probed.ax, 0xFFFF);
}

TEST_F(PlayerKitTest, HandlerIsInstalledOnlyWhilePlaying) {
  const FarPointer bios_vector = machine_->GetVector(0x1C);
  EXPECT_FALSE(Start(test_module::BuildElevenPositions()).carry);
  EXPECT_TRUE(kit_->playing());
  EXPECT_EQ(machine_->GetVector(0x1C), kPlayerKitTickHandler);
  // A second start stops the first song: the vector it keeps is still the BIOS's.
  Start(test_module::BuildElevenPositions());
  Stop();
  EXPECT_FALSE(kit_->playing());
  EXPECT_EQ(machine_->GetVector(0x1C), bios_vector);
  Stop();  // not playing: nothing happens
  EXPECT_EQ(machine_->GetVector(0x1C), bios_vector);
  const std::int64_t ticks = kit_->ticks_played();
  machine_->Advance(Milliseconds(500));
  EXPECT_EQ(kit_->ticks_played(), ticks);
}

TEST_F(PlayerKitWithoutCardTest, TicksArriveWithTheTimer) {
  Start(test_module::BuildElevenPositions());
  const Picoseconds start_ps = machine_->now_ps();
  machine_->AdvanceTo(start_ps + 60 * kPicosecondsPerSecond);
  std::int64_t expected = 0;
  // Counts the timer ticks after the start call returned, up to and including the present moment.
  for (std::int64_t n = 1; IntervalTimer::TickTime(n) <= machine_->now_ps(); ++n)
    if (IntervalTimer::TickTime(n) > start_ps) ++expected;
  EXPECT_EQ(kit_->ticks_played(), expected);
  // 60 s at 18.2065 Hz is about 1092.4 ticks, so the tolerance admits 1092 or 1093.
  EXPECT_NEAR(static_cast<double>(kit_->ticks_played()) / 60.0, 18.2065, 0.02);
}

TEST_F(PlayerKitWithoutCardTest, PlaysTheOrderListAndStartsAgain) {
  Start(test_module::BuildElevenPositions());
  EXPECT_EQ(kit_->order_position(), 0);
  EXPECT_EQ(kit_->row(), 0);
  // The position after each tick; at one tick a row a position lasts 64 ticks.
  std::vector<int> positions{0};
  std::vector<int> ticks_at(12, 0);
  // Each pass runs to the next tick in 1 ms steps, far shorter than the 55 ms or so between ticks,
  // so none is skipped.
  while (positions.size() < 14) {
    const std::int64_t ticks = kit_->ticks_played();
    while (kit_->ticks_played() == ticks) machine_->Advance(Milliseconds(1));
    if (kit_->order_position() != positions.back()) positions.push_back(kit_->order_position());
    // Counted after the position is noted, so a tick that moves on belongs to the new position.
    // The wrap to 0 adds a thirteenth entry, which ends the counting before position 0 is counted
    // twice.
    if (positions.size() <= 12) ++ticks_at[positions.back()];
  }
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
  // Position 11 holds the end mark: the player is there only until the next tick.
  EXPECT_EQ(ticks_at, (std::vector<int>{63, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 1}));
}

TEST_F(PlayerKitTest, SoundsFromTheFirstTickAndFallsSilentAtStop) {
  Detect(0);
  machine_->Advance(Milliseconds(100));
  Start(test_module::BuildElevenPositions());
  // Finds the first tick still to come after the start call; its time, turned into a sample count,
  // is where sound may begin.
  std::int64_t tick = 1;
  while (IntervalTimer::TickTime(tick) <= machine_->now_ps()) ++tick;
  const auto first_tick = static_cast<std::size_t>(OplSamplesBefore(IntervalTimer::TickTime(tick)));
  machine_->Advance(Milliseconds(500));
  Stop();
  const auto stopped = static_cast<std::size_t>(OplSamplesBefore(machine_->now_ps()));
  machine_->Advance(Milliseconds(200));
  EXPECT_EQ(Peak(0, first_tick), 0);
  EXPECT_GT(Peak(first_tick, first_tick + 1000), 2000);
  // A silenced voice's negative half-waves still read -1: within a step of zero.
  EXPECT_LE(Peak(stopped, recorder_.samples.size()), 1);
}

TEST_F(PlayerKitTest, RefusesWhatItCannotPlaySafely) {
  // The refusal must reach the observer even with logging off.
  machine_->set_logging(false);
  const FarPointer bios_vector = machine_->GetVector(0x1C);
  // The order list holds end marks alone, so there is no pattern to play.
  EXPECT_TRUE(Start(test_module::Build({0xFF})).carry);
  EXPECT_FALSE(kit_->playing());
  EXPECT_EQ(machine_->GetVector(0x1C), bios_vector);
  ASSERT_FALSE(recorder_.log.empty());
  EXPECT_NE(recorder_.log.back().find("module not played"), std::string::npos);

  Registers polled;
  polled.ax = 0x0000;
  polled.bx = 0x0001;
  CallPlayerKit(polled);
  EXPECT_TRUE(polled.carry);
  Registers fade;
  fade.ax = 0x0300;
  CallPlayerKit(fade);
  EXPECT_TRUE(fade.carry);
  EXPECT_FALSE(kit_->playing());
}

TEST(PlayerKitRun, SameTimeWithAndWithoutTheCard) {
  // Detection aside (without a card the kit probes its whole list), a card changes no timing.
  const auto run = [](bool adlib) {
    auto machine = BuildMachine(MachineProfile{.adlib = adlib});
    CurrentMachineScope scope(*machine);
    const FarPointer address = PlaceInDataSegment(test_module::BuildElevenPositions());
    Registers registers;
    registers.es = address.segment;
    registers.si = address.offset;
    CallPlayerKit(registers);
    machine->Advance(10 * kPicosecondsPerSecond);
    registers = Registers{};
    registers.ax = 0x0200;
    CallPlayerKit(registers);
    return machine->now_ps();
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace pc
