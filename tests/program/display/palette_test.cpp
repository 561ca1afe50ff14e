// SPDX-License-Identifier: GPL-2.0-or-later
// The palette: the fade to black, step by step and in time.
#include "program/display/palette.h"

#include <algorithm>

#include "tests/program/sequence/program_fixture.h"

namespace {

using PaletteTest = ProgramTest;

TEST_F(PaletteTest, FadeLowersEveryComponentByOneAStepOver64Retraces) {
  SetDacEntry(0, 63, 1, 0);
  SetDacEntry(1, 2, 40, 63);
  PortSpy dac(*machine_, 0x3C8, 0x3C9);
  FadeToBlack();
  // A step makes 769 writes: one of the index, then 256 entries of three components.
  ASSERT_EQ(dac.writes.size(), 64u * 769);
  for (int step = 1; step <= 64; ++step) {
    const std::size_t at = static_cast<std::size_t>(step - 1) * 769;
    ASSERT_EQ(dac.writes[at], (PortWrite{0x3C8, 0}));
    auto component = [&](int index) {
      return static_cast<int>(dac.writes[at + 1 + static_cast<std::size_t>(index)].value);
    };
    // Starting from 63, step 1 writes 62 and step 63 writes 0; step 64 writes 0 again. The
    // component that starts at 1 is 0 from the first step on and must not wrap below it.
    EXPECT_EQ(component(0), std::max(63 - step, 0));
    EXPECT_EQ(component(1), std::max(1 - step, 0));
    EXPECT_EQ(component(2), 0);
    // Component 5 is the blue of entry 1, which starts at 63.
    EXPECT_EQ(component(5), std::max(63 - step, 0));
  }
  const std::vector<std::uint8_t> after = ReadDac(*machine_);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t c) { return c == 0; }));
}

TEST_F(PaletteTest, FadeOfABlackPaletteStillTakes64Retraces) {
  machine_->Out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) machine_->Out(0x3C9, 0);
  // Lines the clock up with a retrace, so that the next wait measures exactly one frame and the
  // fade starts on a retrace too.
  WaitVerticalRetrace();
  const pc::Picoseconds start = machine_->now_ps();
  WaitVerticalRetrace();
  const pc::Picoseconds frame = machine_->now_ps() - start;
  const pc::Picoseconds fade_start = machine_->now_ps();
  FadeToBlack();
  // 64 retraces, then the last step's 769 port writes.
  const pc::Picoseconds writes = 769 * pc::kPortAccessTime;
  // The last step's writes come after the 64th retrace, so they are taken off before dividing by
  // the frame time.
  const double frames =
      static_cast<double>(machine_->now_ps() - fade_start - writes) / static_cast<double>(frame);
  EXPECT_NEAR(frames, 64.0, 0.001);
  const std::vector<std::uint8_t> after = ReadDac(*machine_);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t c) { return c == 0; }));
}

}  // namespace
