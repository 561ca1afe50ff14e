// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's picture against the reference renderer: random register, DAC, memory and font writes
// at random beam positions in each mode the program uses, every frame compared dot by dot, and
// each frame's rows_changed held against the frame before. A failure names its seed; set
// VORNASK_DIFFERENTIAL_SEED to run one seed on its own.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program/display/mode256.h"
#include "tests/pc/vga/reference_renderer.h"
#include "tests/pc/vga/vga_fixture.h"

namespace pc::testing {
namespace {

enum class Mode { kText9, kText8, kMode13, kMode256x256, kColours16 };

struct ModeCase {
  const char* name;
  Mode mode;
};

class DifferentialTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  using Random = std::mt19937_64;

  int Uniform(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  }
  std::uint8_t Byte(Random& random) { return static_cast<std::uint8_t>(Uniform(random, 0, 255)); }
  bool OneIn(Random& random, int count) { return Uniform(random, 1, count) == 1; }
  bool Text() const { return mode_ == Mode::kText9 || mode_ == Mode::kText8; }
  bool Chained() const { return mode_ == Mode::kMode13 || mode_ == Mode::kMode256x256; }

  void SetUpMode(Random& random) {
    VgaRig& rig = *rig_;
    switch (mode_) {
      case Mode::kText9:
      case Mode::kText8:
        rig.LoadRegisterSet(kMode03Registers);
        if (mode_ == Mode::kText8) rig.WriteIndexed(0x3C4, 0x01, 0x01);
        break;
      case Mode::kMode13:
        rig.LoadRegisterSet(kMode13Registers);
        break;
      case Mode::kMode256x256:
        rig.LoadMode256x256();
        break;
      case Mode::kColours16:
        // Mode 13h's timing with planar memory: 40 bytes a row, eight 4-bit pixels a byte.
        rig.LoadRegisterSet(kMode13Registers);
        rig.WriteIndexed(0x3C4, 0x04, 0x06);
        rig.WriteIndexed(0x3CE, 0x05, 0x00);
        rig.WriteCrtc(0x14, 0x00);
        rig.WriteCrtc(0x17, 0xE3);
        rig.WriteCrtc(0x13, 0x14);
        rig.WriteAttribute(0x10, 0x01);
        break;
    }
    for (int index = 0; index < 256; ++index) {
      rig.SetDacEntry(static_cast<std::uint8_t>(index), Byte(random) & 63, Byte(random) & 63,
                      Byte(random) & 63);
    }
    // Every plane random, fonts included; a few stretches of one value, which lines share.
    for (int plane = 0; plane < 4; ++plane) {
      for (std::uint32_t address = 0; address < PlanarMemory::kPlaneSize; ++address) {
        const bool plain = (address / 512) % 4 == 1;
        rig.vga_->WritePlaneByte(plane, address, plain ? 0x11 : Byte(random));
      }
    }
  }

  // One change at the moment the machine has reached, the beam in the character row that starts
  // at `row_start`.
  void RandomChange(Random& random, std::uint16_t row_start) {
    VgaRig& rig = *rig_;
    Machine& machine = rig.machine_;
    const std::uint32_t window = Text() ? 0xB8000 : 0xA0000;
    const std::uint32_t window_size = Text() ? 0x8000 : 0x10000;
    // Mostly where the picture shows, so that a stale line would show it.
    const auto offset = [&] {
      const std::uint32_t shown = Text() ? 4000 : mode_ == Mode::kColours16 ? 8000 : 0x10000;
      return static_cast<std::uint32_t>(
          Uniform(random, 0, OneIn(random, 4) ? window_size - 2 : shown - 2));
    };
    // Half the changes of the seed's own kind, so that each kind also comes in long runs of it
    // alone (the others would mostly hide a stale line by moving every line's identity).
    switch (OneIn(random, 2) ? favourite_change_ : Uniform(random, 0, kChangeKinds - 1)) {
      case 16:
      case 17: {
        // A scroll by whole rows, or by a scan line: rows of the last frame shown elsewhere.
        const auto& crtc = rig.vga_->registers().crtc;
        const int start = (crtc[0x0C] << 8) | crtc[0x0D];
        if (OneIn(random, 3)) {
          rig.WriteCrtc(0x08, static_cast<std::uint8_t>((crtc[0x08] + 1) & 0x0F));
          return;
        }
        // Now and then with a colour changed on the way, which the rows found elsewhere must see.
        if (OneIn(random, 2)) rig.SetDacEntry(Byte(random) & 0x0F, Byte(random) & 63, 0, 0);
        const int rows = Uniform(random, -3, 3);
        const auto moved = static_cast<std::uint16_t>(start + rows * 2 * crtc[0x13]);
        rig.WriteCrtc(0x0C, static_cast<std::uint8_t>(moved >> 8));
        rig.WriteCrtc(0x0D, static_cast<std::uint8_t>(moved));
        return;
      }
      case 14:
      case 15: {
        // Into the cells of the row the beam is in, which its next scan lines read again.
        const std::uint32_t counter =
            row_start + static_cast<std::uint32_t>(Uniform(random, 0, 80));
        const std::uint32_t near =
            Text()      ? 2 * counter + static_cast<std::uint32_t>(Uniform(random, 0, 1))
            : Chained() ? 4 * counter + static_cast<std::uint32_t>(Uniform(random, 0, 3))
                        : counter;
        machine.memory().Write(window + near % window_size, Byte(random));
        return;
      }
      case 0:
      case 1:
      case 2:
        machine.memory().Write(window + offset(), Byte(random));
        return;
      case 3:
        machine.memory().WriteWord(window + offset(),
                                   static_cast<std::uint16_t>(Byte(random) << 8 | Byte(random)));
        return;
      case 4: {
        const std::uint32_t start = offset();
        machine.memory().Fill(window + start, static_cast<std::uint32_t>(Uniform(random, 1, 64)),
                              Byte(random));
        return;
      }
      case 5:  // a pattern byte of any of the eight character maps, or any plane byte
        rig.vga_->WritePlaneByte(Text() ? 2 : Uniform(random, 0, 3),
                                 static_cast<std::uint32_t>(Uniform(random, 0, 0xFFFF)),
                                 Byte(random));
        return;
      case 6:
        rig.SetDacEntry(Byte(random), Byte(random) & 63, Byte(random) & 63, Byte(random) & 63);
        return;
      case 7:
        machine.Out(0x3C6, OneIn(random, 2) ? 0xFF : Byte(random));
        return;
      case 8: {
        const int index = Uniform(random, 0, 0x14);
        std::uint8_t value = Byte(random);
        if (index == 0x10) {
          // The mode bits stay as the mode has them, but now and then.
          const std::uint8_t mode_bits = Text() ? 0x00 : Chained() ? 0x41 : 0x01;
          value = OneIn(random, 8) ? value & 0xEF
                                   : static_cast<std::uint8_t>((value & 0xAC) | mode_bits);
        }
        rig.WriteAttribute(static_cast<std::uint8_t>(index), value);
        return;
      }
      case 9:  // the palette to the CPU (the overscan colour shows) or back to the display
        machine.In(0x3DA);
        machine.Out(0x3C0,
                    OneIn(random, 2) ? 0x20 : static_cast<std::uint8_t>(Uniform(random, 0, 0x1F)));
        return;
      case 10:
      case 11: {
        static constexpr std::uint8_t kShown[] = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                  0x0E, 0x0F, 0x13, 0x14, 0x17, 0x18};
        const std::uint8_t index =
            kShown[OneIn(random, 2) ? favourite_crtc_ % std::size(kShown)
                                    : Uniform(random, 0, std::size(kShown) - 1)];
        std::uint8_t value = Byte(random);
        const std::uint8_t now = rig.vga_->registers().crtc[index];
        // The start address and the cursor near the first page, so that both mostly show.
        if (index == 0x0C || index == 0x0E) value &= 0x07;
        if (index == 0x09 || index == 0x14 || index == 0x17 || index == 0x13) {
          // A bit or two at a time, so that the picture stays mostly readable.
          value = static_cast<std::uint8_t>(now ^ (1u << Uniform(random, 0, 7)));
          if (index == 0x17) value |= 0x80;
        }
        rig.WriteCrtc(index, value);
        return;
      }
      default: {
        const int index = Uniform(random, 0, 3);
        std::uint8_t value = Byte(random);
        const std::uint8_t now = rig.vga_->registers().sequencer[index];
        if (index == 0)
          value = OneIn(random, 2) ? 0x03 : static_cast<std::uint8_t>(Uniform(random, 0, 3));
        if (index == 1) value = static_cast<std::uint8_t>(now ^ (OneIn(random, 3) ? 0x01 : 0x20));
        if (index == 2) value = 0x0F;
        rig.WriteIndexed(0x3C4, static_cast<std::uint8_t>(index), value);
        return;
      }
    }
  }

  void CompareFrames(const Frame& frame, const ReferenceRenderer& reference, std::uint64_t seed) {
    ASSERT_EQ(frame.width, reference.width()) << "frame " << frame.number;
    ASSERT_EQ(frame.height, reference.height()) << "frame " << frame.number;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * frame.width + x;
        if (frame.pixels[at] != reference.pixels()[at]) {
          FAIL() << "seed " << seed << ": frame " << frame.number << " line " << y << " dot " << x
                 << ": " << std::hex << frame.pixels[at] << " where the reference has "
                 << reference.pixels()[at];
        }
        if (frame.indexes[at] != reference.indexes()[at]) {
          FAIL() << "seed " << seed << ": frame " << frame.number << " line " << y << " dot " << x
                 << ": drawn from entry " << int{frame.indexes[at]} << " where the reference has "
                 << int{reference.indexes()[at]};
        }
      }
    }
    // A row said unchanged must be the row of the frame before.
    if (!frame.rows_changed.empty() && previous_.size() == frame.pixels.size() &&
        previous_width_ == frame.width) {
      ASSERT_EQ(frame.rows_changed.size(), static_cast<std::size_t>(frame.height));
      for (int y = 0; y < frame.height; ++y) {
        if (frame.rows_changed[y] != 0) continue;
        const auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
        ASSERT_TRUE(std::equal(row, row + frame.width,
                               previous_.begin() + static_cast<std::ptrdiff_t>(y) * frame.width))
            << "seed " << seed << ": frame " << frame.number << " row " << y << " marked unchanged";
      }
    }
    previous_ = frame.pixels;
    previous_width_ = frame.width;
  }

  // A checkpoint at the moment the machine has reached, a run on into a future that is then
  // given up (changes of its own for up to two frames, drawn), and the checkpoint loaded: the
  // frames from there must be the reference's as if the future had never been. Returns whether
  // the frame being drawn had already finished: the last frame is then the future's, which a
  // checkpoint does not hold (a host waits for the next frame).
  bool VisitAFutureAndComeBack(Random& random, std::uint16_t row_start) {
    Machine& machine = rig_->machine_;
    std::vector<std::uint8_t> checkpoint;
    machine.SaveState(checkpoint);
    Random future(random());
    // Often only a few lines on, with a change or two of the seed's favourite kind, as the run
    // after the load is likely to make next: the versions of what the future drew are then
    // those the run after the load gives other pictures.
    const bool short_visit = OneIn(future, 2);
    const Picoseconds length_ps =
        short_visit ? Microseconds(Uniform(future, 1, 200)) : Milliseconds(Uniform(future, 1, 30));
    const Picoseconds end_ps = machine.now_ps() + length_ps;
    for (int change = Uniform(future, 0, short_visit ? 2 : 8); change > 0; --change) {
      machine.AdvanceTo(machine.now_ps() + length_ps / 10 * Uniform(future, 0, 3) + 10);
      if (machine.now_ps() >= end_ps) break;
      RandomChange(future, row_start);
    }
    machine.AdvanceTo(std::max(end_ps, machine.now_ps()));
    machine.LoadState(checkpoint);
    const bool frame_finished = !rig_->vga_->DisplayInProgressAt(machine.now_ps());
    // And at once the change the run would have made next, as the future may have begun with.
    if (OneIn(random, 2)) RandomChange(random, row_start);
    return frame_finished;
  }

  void RunSeed(std::uint64_t seed, int frames, bool with_loads = false) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rig_ = std::make_unique<VgaRig>();
    previous_.clear();
    Random random(seed);
    favourite_change_ = Uniform(random, 0, kChangeKinds - 1);
    favourite_crtc_ = static_cast<std::size_t>(Uniform(random, 0, 12));
    SetUpMode(random);
    VgaRig& rig = *rig_;
    // Start the frame count anywhere, so that cursor and blink phases vary.
    for (int skip = Uniform(random, 1, 40); skip > 0; --skip) rig.RunToNextFrame();
    ReferenceRenderer reference(*rig.vga_);
    // A whole frame first, for the reference to latch its start address.
    bool compare = false;
    for (int frame = 0; frame <= frames; ++frame) {
      reference.StartFrame(rig.vga_->frames_finished());
      const DisplayTiming timing = rig.vga_->frame_timing();
      // Quiet frames, in which every cache may answer, between busy ones.
      const int change_count = OneIn(random, 2) ? 0 : Uniform(random, 1, OneIn(random, 6) ? 24 : 2);
      std::vector<int> change_dot(static_cast<std::size_t>(timing.lines_per_frame), -1);
      for (int change = 0; change < change_count; ++change) {
        change_dot[static_cast<std::size_t>(Uniform(random, 0, timing.lines_per_frame - 1))] =
            Uniform(random, 0, timing.dots_per_line() / 2);
      }
      for (int line = 0; line < timing.lines_per_frame; ++line) {
        if (line < timing.display_lines) reference.DrawLine(line);
        if (line == timing.vertical_retrace_start) reference.LatchStartAddress();
        const int dot = change_dot[static_cast<std::size_t>(line)];
        if (dot < 0) continue;
        // Each change is over within the line's first half (a few port accesses).
        rig.machine_.AdvanceTo(rig.vga_->line_start_ps(line) + timing.DotTime(dot) + 10);
        RandomChange(random, reference.row_start());
        if (with_loads && OneIn(random, 3) &&
            VisitAFutureAndComeBack(random, reference.row_start()))
          compare = false;
      }
      rig.RunToNextFrame();
      if (compare) {
        CompareFrames(rig.vga_->last_frame(), reference, seed);
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) return;
      } else {
        previous_.clear();
      }
      compare = true;
    }
  }

  static constexpr int kChangeKinds = 18;
  int favourite_change_ = 0;
  std::size_t favourite_crtc_ = 0;
  std::unique_ptr<VgaRig> rig_;
  Mode mode_ = Mode::kText9;
  std::vector<std::uint32_t> previous_;
  int previous_width_ = 0;
};

TEST_P(DifferentialTest, EveryFrameIsTheReferencePicture) {
  mode_ = GetParam().mode;
  if (const char* seed = std::getenv("VORNASK_DIFFERENTIAL_SEED")) {
    RunSeed(std::strtoull(seed, nullptr, 0), 200);
    return;
  }
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    RunSeed(seed * 7919 + static_cast<std::uint64_t>(mode_), 160);
    if (HasFailure()) return;
  }
}

TEST_P(DifferentialTest, EveryFrameAfterALoadIsTheReferencePicture) {
  mode_ = GetParam().mode;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    RunSeed(seed * 104729 + static_cast<std::uint64_t>(mode_), 80, true);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DifferentialTest,
                         ::testing::Values(ModeCase{"text_9_dot", Mode::kText9},
                                           ModeCase{"text_8_dot", Mode::kText8},
                                           ModeCase{"mode_13h", Mode::kMode13},
                                           ModeCase{"mode_256x256", Mode::kMode256x256},
                                           ModeCase{"colours_16", Mode::kColours16}),
                         [](const ::testing::TestParamInfo<ModeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace pc::testing
