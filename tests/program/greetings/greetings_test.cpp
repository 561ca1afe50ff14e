// SPDX-License-Identifier: GPL-2.0-or-later
// The greetings screen on the virtual PC: its layout, its raster colours line by line, the key
// that ends it, and the scroll-off.
#include "program/greetings/greetings.h"

#include <map>
#include <set>

#include "host/common/pc_keys.h"
#include "pc/program_interface/interrupts.h"
#include "program/display/console.h"
#include "program/greetings/raster_colours.h"
#include "tests/program/sequence/program_fixture.h"

namespace {

// Keeps the frames a test asks for, by number, and the text memory at each frame's end.
class FrameKeeper : public pc::MachineObserver {
 public:
  // Notes the time of every frame, but stores the picture only of those asked for, or of all when
  // keep_all is set.
  void OnFrame(const pc::Frame& frame) override {
    times.push_back(frame.time_ps);
    if (keep_all || wanted.count(frame.number)) frames[frame.number] = frame;
  }
  std::set<std::uint64_t> wanted;
  bool keep_all = false;
  std::map<std::uint64_t, pc::Frame> frames;
  std::vector<pc::Picoseconds> times;
};

// Scales 6-bit components to 8 bits with rounding, so that table colours can be compared with a
// frame's pixels: 42 gives (42 * 255 + 31) / 63 = 170.
std::uint32_t Rgb(const ColourTriple& colour) {
  auto expand = [](int c) { return static_cast<std::uint32_t>((c * 255 + 31) / 63); };
  return (expand(colour.red) << 16) | (expand(colour.green) << 8) | expand(colour.blue);
}

void PressKey(pc::Machine& machine, pc::Picoseconds at_ps, const std::vector<std::uint8_t>& codes) {
  machine.keyboard().Schedule(at_ps, codes);
}

// A frame of the raster loop, with the key at 1.5 s.
class GreetingsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = pc::BuildMachine({});
    keeper_.keep_all = true;
    // The observer has to be in place before Run, or the frames would pass unseen.
    machine_->set_observer(&keeper_);
    PressKey(*machine_, pc::Milliseconds(1500), host::PressCodes(*host::KeyNamed("space")));
    result_ = machine_->Run([] {
      StartProgram();
      RunGreetings();
      ExitProgram();
    });
    BuildRasterColours();
    // Takes frames from the 600 ms before the key at 1.5 s, when the raster loop is running
    // undisturbed. The pointers stay valid because map elements do not move and nothing is added
    // after the run.
    for (const auto& [number, frame] : keeper_.frames) {
      if (frame.time_ps > pc::Milliseconds(800) && frame.time_ps < pc::Milliseconds(1400))
        loop_frames_.push_back(&frame);
    }
  }
  bool CellsBlank(const pc::Frame& frame, int first_row, int last_row, int first_column,
                  int last_column) {
    for (int y = first_row * 16; y < (last_row + 1) * 16; ++y) {
      for (int x = first_column * 9; x < (last_column + 1) * 9; ++x) {
        if (frame.pixels[static_cast<std::size_t>(y * frame.width + x)] != 0) return false;
      }
    }
    return true;
  }

  std::unique_ptr<pc::Machine> machine_;
  FrameKeeper keeper_;
  pc::RunResult result_;
  std::vector<const pc::Frame*> loop_frames_;
};

TEST_F(GreetingsRun, LayoutLeavesItsBlankRowsAndColumnBlank) {
  ASSERT_EQ(result_.exit_code, 0);
  ASSERT_FALSE(loop_frames_.empty());
  const pc::Frame& frame = *loop_frames_[0];
  for (int row : {0, 13, 15, 19, 22, 24})
    EXPECT_TRUE(CellsBlank(frame, row, row, 0, 79)) << "row " << row;
  EXPECT_TRUE(CellsBlank(frame, 0, 24, 0, 0));
  // The last column must be lit in these rows, which shows that the text reaches the right edge.
  EXPECT_FALSE(CellsBlank(frame, 3, 3, 79, 79));
  EXPECT_FALSE(CellsBlank(frame, 12, 12, 79, 79));
  EXPECT_EQ(machine_->memory().Read(0x449), 3);
}

TEST_F(GreetingsRun, EveryScanLineShowsItsOwnRasterColourAndFramesRepeat) {
  ASSERT_GE(loop_frames_.size(), 2u);
  const pc::Frame& frame = *loop_frames_[0];
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  int lines_checked = 0;
  for (int line = 0; line < 400; ++line) {
    // Lines past the end of the table are expected in its last colour.
    const std::uint32_t expected = Rgb(RasterColours[std::min(line, RasterLineCount - 1)]);
    for (int x = 0; x < 720; ++x) {
      const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(line * 720 + x)];
      // The first lit dot decides for its line, and lines without one are skipped.
      if (pixel != 0) {
        ASSERT_EQ(pixel, expected) << "line " << line << " x " << x;
        ++lines_checked;
        break;
      }
    }
  }
  // Keeps the test from passing on a mostly black frame, where hardly a line would have been
  // compared.
  EXPECT_GT(lines_checked, 200);
  EXPECT_EQ(loop_frames_[0]->pixels, loop_frames_[1]->pixels);
}

TEST(GreetingsScreenTest, ScrollOffMovesOneRowAFrameInOneColourAndEndsBlank) {
  auto machine = pc::BuildMachine({});
  FrameKeeper keeper;
  keeper.keep_all = true;
  machine->set_observer(&keeper);
  PressKey(*machine, pc::Milliseconds(1000), host::PressCodes(*host::KeyNamed("space")));
  // Static, so that the lambda can set it without a capture. It is taken before ExitProgram, whose
  // effect on the screen is not part of the scroll.
  static pc::Picoseconds exit_ps = 0;
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    RunGreetings();
    exit_ps = pc::CurrentMachine().now_ps();
    ExitProgram();
  });
  ASSERT_EQ(result.exit_code, 0);
  BuildRasterColours();
  const std::uint32_t last_colour = Rgb(RasterColours[RasterLineCount - 1]);
  // The frames after the key's: the raster frame in which it came, then one a scroll step, up to
  // the exit (after which the display shows the mode set's screen).
  std::vector<const pc::Frame*> after_key;
  for (const auto& [number, frame] : keeper.frames) {
    if (frame.time_ps > pc::Milliseconds(1000) && frame.time_ps <= exit_ps)
      after_key.push_back(&frame);
  }
  ASSERT_GE(after_key.size(), 24u);
  // Gives the frame's height when no dot is lit, which the loop below takes to mean a blank
  // screen.
  auto first_lit_line = [](const pc::Frame& frame) {
    for (int line = 0; line < frame.height; ++line) {
      for (int x = 0; x < frame.width; ++x) {
        if (frame.pixels[static_cast<std::size_t>(line * frame.width + x)] != 0) return line;
      }
    }
    return frame.height;
  };
  // Starts at frame 1, since frame 0 is still the raster frame in which the key came and shows
  // many colours.
  int previous_line = first_lit_line(*after_key[1]);
  bool reached_blank = false;
  for (std::size_t i = 1; i < after_key.size(); ++i) {
    for (std::uint32_t pixel : after_key[i]->pixels) {
      if (pixel != 0) {
        ASSERT_EQ(pixel, last_colour) << "frame " << i;
      }
    }
    const int line = first_lit_line(*after_key[i]);
    // Frame 1 has no earlier scroll frame to compare with, and a blank frame has no lit line to
    // measure.
    if (i > 1 && line < after_key[i]->height) {
      // The picture moves down by one 16-line text row a frame: a top line at 40 is next found at
      // 56.
      EXPECT_EQ(line, previous_line + 16) << "frame " << i;
    }
    if (line == after_key[i]->height) reached_blank = true;
    previous_line = line;
  }
  EXPECT_TRUE(reached_blank);
  EXPECT_EQ(machine->memory().Read(0x449), 3);
}

TEST(GreetingsScreenTest, AnExtendedKeyEndsItWithItsSecondCodeLeftUnread) {
  auto machine = pc::BuildMachine({});
  PressKey(*machine, pc::Milliseconds(800), host::PressCodes(*host::KeyNamed("f5")));
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    RunGreetings();
    // The scan code of F5 is still held for the next read.
    if (!KeyAvailable() || ReadKeyCode() != 0x3F) {
      // Leaves with exit code 7 through int 21h, so that a missing or wrong second code shows as a
      // failure in the check after the run.
      pc::Registers registers;
      registers.ax = 0x4C07;
      pc::CallInterrupt(0x21, registers);
    }
    ExitProgram();
  });
  EXPECT_EQ(result.exit_code, 0);
}

TEST(GreetingsScreenTest, CtrlBreakAsTheEndingKeyEndsTheProgramBeforeTheScrollOff) {
  auto machine = pc::BuildMachine({});
  // Ctrl's codes come first, so that Break arrives with Ctrl held down.
  std::vector<std::uint8_t> codes = host::PressCodes(host::kLeftCtrlKey);
  for (std::uint8_t code : host::BreakPressCodes()) codes.push_back(code);
  PressKey(*machine, pc::Milliseconds(800), codes);
  const pc::RunResult result = machine->Run([] {
    StartProgram();
    RunGreetings();
    ExitProgram();
  });
  // 255 is the exit code of a break; reaching ExitProgram would have given 0.
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_NE(machine->memory().Read(0x449 + 0), 0);
  // No closing mode set: the logo is still in text memory, with "^C" written at the cursor.
  EXPECT_NE(TextRow(*machine, 2).find_first_not_of(' '), std::string::npos);
}

}  // namespace
