// SPDX-License-Identifier: GPL-2.0-or-later
// The raster's timing as register sets give it: totals, display, blanking and retrace, and the
// line and frame rates the beam then keeps.
#include <cmath>
#include <functional>
#include <string>

#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

// Loads register sets into the VGA and checks the timing worked out from them, then that the beam
// keeps it. Each parameter is an index into kCases, whose loader receives the fixture and programs
// the registers. The timing read from the registers is compared at once, and the running frame's
// timing after the next frame begins. The last test changes a register in mid-frame to show that
// the two may differ until then.
class DisplayTimingTest : public VgaFixture, public ::testing::WithParamInterface<int> {
 public:
  // Reaches the fixture's helpers from the cases' loaders.
  using VgaFixture::LoadMode256x256;
  using VgaFixture::LoadRegisterSet;
  using VgaFixture::WriteCrtc;
  using VgaFixture::WriteIndexed;
  Machine& machine() { return machine_; }
};

struct TimingCase {
  std::string name;
  std::function<void(DisplayTimingTest&)> load;
  DisplayTiming expected;
  double line_rate_hz;
  double frame_rate_hz;
};

// A set of its own: 28 MHz halved, 8-dot clocks, 50 characters, 525 lines.
void LoadHandMadeSet(DisplayTimingTest& test) {
  test.machine().Out(0x3C2, 0x67);
  test.WriteIndexed(0x3C4, 0x01, 0x09);
  // Must come before the loop: bit 7 of register 11h locks registers 00h to 07h.
  test.WriteCrtc(0x11, 0x0C);  // unprotected, retrace end 0Ch
  // Total 2Dh + 5 = 50 characters, display 27h + 1 = 40. Retrace starts at 2Bh = 43 and ends at
  // the next count whose low five bits are 0, which is 64, past the line's end. Register 07h
  // supplies the high bits of the vertical values: total 20Bh + 2 = 525 lines.
  const std::uint8_t crtc[] = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0x0B, 0x2E};
  for (int i = 0; i < 8; ++i) test.WriteCrtc(static_cast<std::uint8_t>(i), crtc[i]);
  test.WriteCrtc(0x09, 0x00);
  test.WriteCrtc(0x10, 0xEA);
  test.WriteCrtc(0x12, 0xDF);
  test.WriteCrtc(0x15, 0xE7);
  test.WriteCrtc(0x16, 0x04);
}

// Horizontal values are in characters, vertical ones in lines, and an end is the first count past
// its interval. The order must match DisplayTiming's fields, as the list is positional.
DisplayTiming Timing(std::int64_t clock_hz, int dots, int total, int displayed, int hblank_start,
                     int hblank_end, int hretrace_start, int hretrace_end, int lines,
                     int display_lines, int vretrace_start, int vretrace_end, int vblank_start,
                     int vblank_end) {
  return {clock_hz,       dots,           total,        displayed, hblank_start,
          hblank_end,     hretrace_start, hretrace_end, lines,     display_lines,
          vretrace_start, vretrace_end,   vblank_start, vblank_end};
}

const TimingCase kCases[] = {
    {"mode_03h", [](DisplayTimingTest& f) { f.LoadRegisterSet(kMode03Registers); },
     Timing(kDotClock28MHz, 9, 100, 80, 80, 98, 85, 97, 449, 400, 412, 414, 406, 441), 31469.0,
     70.087},
    {"mode_13h", [](DisplayTimingTest& f) { f.LoadRegisterSet(kMode13Registers); },
     Timing(kDotClock25MHz, 8, 100, 80, 80, 98, 84, 96, 449, 400, 412, 414, 406, 441), 31468.75,
     70.086},
    {"mode_256x256", [](DisplayTimingTest& f) { f.LoadMode256x256(); },
     Timing(kDotClock25MHz, 8, 100, 64, 64, 98, 78, 90, 549, 512, 522, 524, 519, 535), 31468.75,
     57.320},
    {"hand_made", LoadHandMadeSet,
     Timing(kDotClock28MHz / 2, 8, 50, 40, 40, 48, 43, 64, 525, 480, 490, 492, 487, 516), 35402.5,
     67.433},
};

TEST_P(DisplayTimingTest, RegistersGiveTheDocumentedTiming) {
  const TimingCase& test_case = kCases[GetParam()];
  test_case.load(*this);
  const DisplayTiming timing = vga_->timing();
  EXPECT_EQ(timing, test_case.expected);
  EXPECT_NEAR(timing.line_rate_hz(), test_case.line_rate_hz, 0.5);
  EXPECT_NEAR(timing.frame_rate_hz(), test_case.frame_rate_hz, 0.001);

  // The beam keeps it from the next frame on, frame after frame, to the picosecond.
  RunToNextFrame();
  EXPECT_EQ(vga_->frame_timing(), test_case.expected);
  const Picoseconds first_frame_ps = vga_->frame_start_ps();
  for (int frame = 0; frame < 100; ++frame) RunToNextFrame();
  // All 100 frames are converted to time in one step, so rounding that built up frame by frame
  // would show. Mode 13h gives 100 * 449 * 800 = 35,920,000 dots.
  const std::int64_t dots = 100LL * timing.lines_per_frame * timing.dots_per_line();
  EXPECT_EQ(vga_->frame_start_ps() - first_frame_ps, EventTime(dots, 1, timing.dot_clock_hz));
}

// The range must match the number of entries in kCases, which the parameter indexes.
INSTANTIATE_TEST_SUITE_P(RegisterSets, DisplayTimingTest, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return kCases[param_info.param].name;
                         });

TEST_F(VgaFixture, ATimingChangeTakesEffectFromTheNextFrame) {
  LoadRegisterSet(kMode03Registers);
  RunToNextFrame();
  const Picoseconds frame_start = vga_->frame_start_ps();
  machine_.AdvanceTo(DotTime(100));
  WriteCrtc(0x11, 0x0E);  // unprotect
  // Just the low byte changes; bit 8 stays in register 07h. 1C9h is 457, and 2 more make 459.
  WriteCrtc(0x06, 0xC9);  // vertical total 1C9h: 459 lines
  EXPECT_EQ(vga_->frame_timing().lines_per_frame, 449);
  RunToNextFrame();
  const DisplayTiming& timing = vga_->frame_timing();
  // The finished frame kept its 449 lines. The new timing can measure it because the change left
  // the dots per line and the clock alone.
  EXPECT_EQ(vga_->frame_start_ps() - frame_start,
            EventTime(449LL * timing.dots_per_line(), 1, timing.dot_clock_hz));
  EXPECT_EQ(timing.lines_per_frame, 459);
}

}  // namespace
}  // namespace pc::testing
