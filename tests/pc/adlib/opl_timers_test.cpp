// SPDX-License-Identifier: GPL-2.0-or-later
// The OPL2 timers and status register against the chip's documented behaviour.
#include "pc/adlib/opl_timers.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// Runs the OPL2 timers through tables of timed register writes and status reads. Each case starts
// with a new OplTimers, and its steps go out in table order with the time passed in by hand, so no
// machine takes part. Times never go backwards within a case; several steps may share one moment,
// and then their order decides the result.
struct Step {
  Picoseconds at_ps;
  std::uint8_t index;  // 0: read the status instead of writing
  std::uint8_t value;  // the value written, or the status expected
};

struct TimerCase {
  const char* name;
  std::vector<Step> steps;
};

class OplTimersTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(OplTimersTest, StatusFollowsTheTimers) {
  OplTimers timers;
  for (const Step& step : GetParam().steps) {
    if (step.index == 0) {
      // A wrong reading does not end the case: the later steps still run, and the time in the
      // message tells which step failed.
      EXPECT_EQ(timers.ReadStatus(step.at_ps), step.value) << "at " << step.at_ps << " ps";
    } else {
      timers.WriteRegister(step.index, step.value, step.at_ps);
    }
  }
}

// Lets the tables count in microseconds while the steps hold picoseconds: us(80) - 1 is a single
// picosecond before 80 us.
constexpr Picoseconds us(std::int64_t count) {
  return Microseconds(count);
}

// A timer overflows after (256 - preset) units: 00h on timer 1 takes 256 x 80 = 20480 us, FEh on
// timer 2 takes 2 x 320 = 640 us. To the constant 06h the status adds 40h for timer 1, 20h for
// timer 2 and 80h for either, so both together read E6h.
INSTANTIATE_TEST_SUITE_P(
    Cases, OplTimersTest,
    ::testing::Values(
        TimerCase{"PowerOnStatusIsIdle", {{0, 0, 0x06}, {us(1000), 0, 0x06}}},
        TimerCase{"Timer1FFhOverflowsAfter80us",
                  {{0, 0x02, 0xFF}, {0, 0x04, 0x21}, {us(80) - 1, 0, 0x06}, {us(80), 0, 0xC6}}},
        TimerCase{"Timer1PresetSetsTheCount",
                  {{0, 0x02, 0x00}, {0, 0x04, 0x01}, {us(20479), 0, 0x06}, {us(20480), 0, 0xC6}}},
        TimerCase{"Timer2CountsIn320usUnits",
                  {{0, 0x03, 0xFE}, {0, 0x04, 0x42}, {us(639), 0, 0x06}, {us(640), 0, 0xA6}}},
        TimerCase{"BothTimers",
                  {{0, 0x02, 0xFF},
                   {0, 0x03, 0xFF},
                   {0, 0x04, 0x03},
                   {us(100), 0, 0xC6},
                   {us(320), 0, 0xE6}}},
        TimerCase{"MaskedTimerLeavesTheStatusAlone",
                  {{0, 0x02, 0xFF}, {0, 0x04, 0x41}, {us(1000), 0, 0x06}}},
        TimerCase{"MaskingClearsTheFlag",
                  {{0, 0x02, 0xFF},
                   {0, 0x04, 0x01},
                   {us(100), 0, 0xC6},
                   {us(100), 0x04, 0x41},
                   {us(101), 0, 0x06}}},
        TimerCase{"IrqResetClearsFlagsAndTheTimerRunsOn",
                  {{0, 0x02, 0xFF},
                   {0, 0x04, 0x01},
                   {us(100), 0, 0xC6},
                   {us(100), 0x04, 0x80},
                   {us(100), 0, 0x06},
                   {us(159), 0, 0x06},
                   {us(160), 0, 0xC6}}},
        TimerCase{"StoppedTimerNeverOverflows",
                  {{0, 0x02, 0xFF}, {0, 0x04, 0x01}, {us(40), 0x04, 0x00}, {us(1000), 0, 0x06}}},
        TimerCase{"NewPresetLoadsAtTheNextOverflow",
                  {{0, 0x02, 0xFF},
                   {0, 0x04, 0x01},
                   {us(10), 0x02, 0xFE},
                   {us(80), 0, 0xC6},
                   {us(80), 0x04, 0x80},
                   {us(239), 0, 0x06},
                   {us(240), 0, 0xC6}}},
        // The detection sequence of AdLib drivers: reset, start timer 1 at FFh, wait, read.
        TimerCase{"DetectionSequence",
                  {{0, 0x04, 0x60},
                   {us(2), 0x04, 0x80},
                   {us(3), 0, 0x06},
                   {us(5), 0x02, 0xFF},
                   {us(7), 0x04, 0x21},
                   {us(107), 0, 0xC6},
                   {us(109), 0x04, 0x60},
                   {us(111), 0x04, 0x80},
                   {us(112), 0, 0x06}}}),
    [](const ::testing::TestParamInfo<TimerCase>& param_info) {
      // GoogleTest makes this part of the test's name, so case names must be unique and free of
      // spaces and punctuation.
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace pc
