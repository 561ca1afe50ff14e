// SPDX-License-Identifier: GPL-2.0-or-later
// The intro screen: its timeline, the message positions, the band clear, and a whole intro
// ended by a key that was waiting before it started.
#include "program/intro/intro.h"

#include <set>
#include "data/message_font.h"
#include "host/common/pc_keys.h"
#include "pc/bios/bios.h"
#include "pc/program_interface/interrupts.h"
#include "program/display/console.h"
#include "program/display/mode256.h"
#include "program/intro/glyph_fonts.h"
#include "program/intro/plasma.h"

#include "tests/program/sequence/program_fixture.h"

namespace {

class IntroTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartConsole();
    SetMode256();
  }
  void FillWindow(std::uint8_t value) { machine_->memory().Fill(0xA0000, 0x10000, value); }
  // The rightmost and leftmost columns with a pixel other than `background` in rows 220-236.
  std::pair<int, int> MessageExtent(std::uint8_t background) {
    // Starting values for an empty search: rows without any differing pixel return {256, -1},
    // which passes an upper limit on the right edge and a lower limit on the left one.
    int left = 256;
    int right = -1;
    for (int y = 220; y <= 236; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (VideoByte(static_cast<std::uint32_t>(y * 256 + x)) != background) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return {left, right};
  }
};

TEST_F(IntroTest, TimelineDrawsAndClearsOnItsFramesOnly) {
  LoadGlyphFont(MessageFont);
  // Frame numbers, not counter values: the counter goes up by 25 a frame, so the draw at frame 40
  // happens at 1000. Each draw after the first follows four frames of clearing, and the last
  // message is cleared once, at frame 400.
  const std::set<int> draws = {0, 40, 120, 200, 280, 360};
  const std::set<int> clears = {36,  37,  38,  39,  116, 117, 118, 119, 196, 197, 198,
                                199, 276, 277, 278, 279, 356, 357, 358, 359, 400};
  for (int frame = 0; frame < 440; ++frame) {
    // Refilled for each frame, so that a change found below belongs to this frame's action alone.
    FillWindow(0x77);
    TimelineCounter = static_cast<std::uint16_t>(frame * 25);
    RunTimelineAction();
    bool changed = false;
    for (std::uint32_t offset = 0; offset < 0x10000 && !changed; ++offset)
      changed = VideoByte(offset) != 0x77;
    // Offset 56320 is row 220, column 0, the first byte of the band. A 1 there counts as a clear,
    // and any other change in the window as a draw.
    const bool cleared = VideoByte(56320) == 1;
    EXPECT_EQ(cleared, clears.count(frame) == 1) << "frame " << frame;
    EXPECT_EQ(changed && !cleared, draws.count(frame) == 1) << "frame " << frame;
    if (draws.count(frame) == 0 && clears.count(frame) == 0) {
      EXPECT_FALSE(changed) << "frame " << frame;
    }
  }
  FreeGlyphs();
}

TEST_F(IntroTest, MessagesStandWhereTheirPenPutsThem) {
  LoadGlyphFont(MessageFont);
  FillWindow(0);
  DrawText(1, 220, kIntroMessages[1]);
  EXPECT_LE(MessageExtent(0).second, 237);
  // Rules out an empty row range, whose right edge of -1 would satisfy the limit above.
  EXPECT_GE(MessageExtent(0).second, 222);
  const GlyphInfo& r = GlyphTable['R' - 32];
  for (int row = 0; row < r.height; ++row) {
    for (int column = 0; column < r.width; ++column) {
      const std::uint8_t pixel = GlyphBitmaps['R' - 32][row * r.width + column];
      if (pixel != 0) {
        EXPECT_EQ(VideoByte(static_cast<std::uint32_t>((220 + row) * 256 + 222 + column)), pixel);
      }
    }
  }
  for (const std::string_view message : kIntroMessages) {
    // Drawing leaves transparent pixels as they were, so without this the previous message would
    // still count in the extent.
    FillWindow(0);
    DrawText(1, 220, message);
    EXPECT_LE(MessageExtent(0).second, 237) << message;
  }
  FillWindow(0);
  DrawText(1, 220, kIntroMessages[0]);
  // An empty screen would pass this with 256; the pixel check of the V below is what proves that
  // the text is there.
  EXPECT_GE(MessageExtent(0).first, 18);
  const GlyphInfo& v = GlyphTable['V' - 32];
  bool v_at_18 = true;
  for (int row = 0; row < v.height; ++row) {
    for (int column = 0; column < v.width; ++column) {
      const std::uint8_t pixel = GlyphBitmaps['V' - 32][row * v.width + column];
      if (pixel != 0 &&
          VideoByte(static_cast<std::uint32_t>((220 + row) * 256 + 18 + column)) != pixel)
        v_at_18 = false;
    }
  }
  EXPECT_TRUE(v_at_18);
  FreeGlyphs();
}

TEST_F(IntroTest, BandClearSetsExactlyItsExtentToColourOne) {
  FillWindow(0x77);
  ClearMessageBand();
  for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
    // The band is 6425 bytes: rows 220 to 244 in full, 25 x 256 = 6400, and the first 25 columns
    // of row 245.
    const bool in_band = offset >= 56320 && offset <= 62744;
    ASSERT_EQ(VideoByte(offset), in_band ? 1 : 0x77) << offset;
  }
}

TEST_F(IntroTest, AKeyWaitingAtTheStartEndsTheIntroAfterOneFrameAndStaysInTheBuffer) {
  const auto key = *host::KeyNamed("space");
  machine_->keyboard().Schedule(machine_->now_ps(), host::PressCodes(key));
  machine_->keyboard().Schedule(machine_->now_ps() + pc::Milliseconds(20), host::ReleaseCodes(key));
  // Lets machine time pass, so that the press and the release 20 ms later are handled and the key
  // is in the buffer before the intro starts.
  DelayMs(100);
  ASSERT_TRUE(KeyAvailable());
  const pc::FarPointer tick_vector = pc::GetInterruptVector(0x1C);
  RunIntro();
  EXPECT_EQ(TimelineCounter, 25);  // one frame
  // Both phases are those that a single DrawPlasma call leaves after the tables are built.
  EXPECT_EQ(SinePhase, 254);
  EXPECT_EQ(CosinePhase, 1);
  EXPECT_TRUE(KeyAvailable());
  // The intro only looks for a key and does not take it, so the space is still there for the next
  // reader.
  EXPECT_EQ(ReadKeyCode(), ' ');
  EXPECT_EQ(pc::GetInterruptVector(0x1C), tick_vector);  // the music's hook is gone
  EXPECT_EQ(machine_->FindComponent<pc::Dos>()->heap_bytes_in_use(), 0u);  // every glyph released
  // Address 0x449 in the BIOS data area holds the current video mode.
  EXPECT_EQ(machine_->memory().Read(0x449), 3);                            // text mode 3
}

}  // namespace
