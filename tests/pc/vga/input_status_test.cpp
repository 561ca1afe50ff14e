// SPDX-License-Identifier: GPL-2.0-or-later
// Input status 1 read off the beam: bit 0 whenever the display is not enabled, bit 3 during the
// vertical retrace, at every scan line of a frame; and a busy wait ends where the hardware's does,
// also when the machine runs it as one call.
#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

class InputStatusTest : public VgaFixture {
 protected:
  std::uint8_t StatusAt(Picoseconds time_ps) {
    machine_.AdvanceTo(time_ps);
    return vga_->ReadPort(0x3DA) & 0x09;
  }
  // Every scan line of one frame, at the first and last dot of its display and of the rest.
  void CheckWholeFrame() {
    RunToNextFrame();
    const DisplayTiming timing = vga_->frame_timing();
    const int display_dots = timing.display_dots();
    for (int line = 0; line < timing.lines_per_frame; ++line) {
      const bool displayed = line < timing.display_lines;
      const std::uint8_t retrace =
          line >= timing.vertical_retrace_start && line < timing.vertical_retrace_end ? 0x08 : 0;
      SCOPED_TRACE("line " + std::to_string(line));
      EXPECT_EQ(StatusAt(DotTime(line, 0)), retrace | (displayed ? 0 : 1));
      EXPECT_EQ(StatusAt(DotTime(line, display_dots - 1)), retrace | (displayed ? 0 : 1));
      EXPECT_EQ(StatusAt(DotTime(line, display_dots)), retrace | 1);
      EXPECT_EQ(StatusAt(DotTime(line, timing.dots_per_line() - 1)), retrace | 1);
    }
  }
};

TEST_F(InputStatusTest, Mode03hOverAWholeFrame) {
  LoadRegisterSet(kMode03Registers);
  CheckWholeFrame();
}

TEST_F(InputStatusTest, Mode256x256OverAWholeFrame) {
  LoadMode256x256();
  CheckWholeFrame();
}

TEST_F(InputStatusTest, RetraceBitCoversExactlyItsLines) {
  LoadRegisterSet(kMode03Registers);
  RunToNextFrame();
  EXPECT_EQ(StatusAt(vga_->line_start_ps(412) - 1), 0x01);
  EXPECT_EQ(StatusAt(vga_->line_start_ps(412)), 0x09);
  EXPECT_EQ(StatusAt(vga_->line_start_ps(414) - 1), 0x09);
  EXPECT_EQ(StatusAt(vga_->line_start_ps(414)), 0x01);
}

TEST_F(InputStatusTest, BusyWaitEndsWithinOneAccessOfTheRetrace) {
  LoadRegisterSet(kMode03Registers);
  RunToNextFrame();
  while ((machine_.In(0x3DA) & 0x08) == 0) {
  }
  const Picoseconds retrace_start = vga_->line_start_ps(412);
  EXPECT_GE(machine_.now_ps(), retrace_start);
  EXPECT_LT(machine_.now_ps(), retrace_start + kPortAccessTime);
  while ((machine_.In(0x3DA) & 0x08) != 0) {
  }
  EXPECT_GE(machine_.now_ps(), vga_->line_start_ps(414));
  EXPECT_LT(machine_.now_ps(), vga_->line_start_ps(414) + kPortAccessTime);
}

TEST_F(InputStatusTest, MonoAddressingMovesTheStatusPort) {
  machine_.Out(0x3C2, 0x66);  // misc b0 clear
  EXPECT_EQ(machine_.In(0x3DA), 0xFF);
  EXPECT_NE(machine_.In(0x3BA), 0xFF);
  machine_.Out(0x3C2, 0x67);
  EXPECT_EQ(machine_.In(0x3BA), 0xFF);
}

TEST_F(InputStatusTest, AFirmwareWriteMovesTheStatusPortAtOnce) {
  // As the video BIOS programs the registers, between two polls: mono addressing.
  EXPECT_NE(machine_.In(0x3DA), 0xFF);
  machine_.OutFromFirmware(0x3C2, 0x66);
  EXPECT_EQ(machine_.In(0x3DA), 0xFF);
}

// A busy wait's reads, answered by the machine for as long as the port said its answer holds,
// are at every microsecond what the port itself gives then.
TEST_F(InputStatusTest, ReadsOfABusyWaitAreThePortsOwnAnswersThroughFrames) {
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "mode 03h" : "256 x 256");
    if (text) {
      LoadRegisterSet(kMode03Registers);
    } else {
      LoadMode256x256();
    }
    RunToNextFrame();
    PortDevice* port = machine_.ports().DeviceAt(0x3DA);
    const Picoseconds frame_ps =
        vga_->line_start_ps(vga_->frame_timing().lines_per_frame) - vga_->frame_start_ps();
    const Picoseconds end_ps = machine_.now_ps() + 2 * frame_ps;
    int reads = 0;
    while (machine_.now_ps() < end_ps) {
      const std::uint8_t polled = machine_.In(0x3DA);
      ASSERT_EQ(polled, port->ReadPort(0x3DA)) << "read " << reads << " at " << machine_.now_ps();
      ++reads;
      if (reads % 5000 == 0) machine_.Advance(Microseconds(37));  // a delay between the reads
    }
    EXPECT_GT(reads, 20000);
  }
}

TEST(InputStatusWaitTest, AWaitAsOneCallEndsAtTheReadOfALoopOfReads) {
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "mode 03h" : "256 x 256");
    VgaRig looped;
    VgaRig waited;
    for (VgaRig* rig : {&looped, &waited}) {
      if (text) {
        rig->LoadRegisterSet(kMode03Registers);
      } else {
        rig->LoadMode256x256();
      }
      rig->RunToNextFrame();
    }
    // Waits on each bit, set and clear, over three frames, some after a delay of their own.
    struct Wait {
      std::uint8_t mask;
      std::uint8_t wanted;
    };
    constexpr Wait kWaits[] = {{0x08, 0x08}, {0x08, 0x00}, {0x01, 0x00}, {0x01, 0x01},
                               {0x08, 0x00}, {0x09, 0x01}, {0x01, 0x00}, {0x08, 0x08}};
    for (int round = 0; round < 3 * 8; ++round) {
      const Wait wait = kWaits[round % 8];
      std::uint8_t value = 0;
      do {
        value = looped.machine_.In(0x3DA);
      } while ((value & wait.mask) != wait.wanted);
      ASSERT_EQ(waited.machine_.InUntil(0x3DA, wait.mask, wait.wanted), value) << "wait " << round;
      ASSERT_EQ(waited.machine_.now_ps(), looped.machine_.now_ps()) << "wait " << round;
      if (round % 3 == 0) {
        waited.machine_.Advance(Microseconds(1234) + 17);
        looped.machine_.Advance(Microseconds(1234) + 17);
      }
    }
  }
}

}  // namespace
}  // namespace pc::testing
