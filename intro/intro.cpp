// The intro's set-up, frame loop with its message timeline, and teardown.
#include "intro/intro.h"

#include "data/message_font.h"
#include "data/title_font.h"
#include "display/console.h"
#include "display/mode256.h"
#include "display/palette.h"
#include "intro/glyph_fonts.h"
#include "intro/plasma.h"
#include "music/music_player.h"
#include "pc/cpu/memory.h"
#include "sequence/program_data.h"

// Shows a title and a cycle of six messages with a plasma and music until a key is available.
// RunIntro owns the sequence: each pass draws the plasma, lets RunTimelineAction act on the shared
// TimelineCounter, advances the counter and waits for the retrace. The counter moves in steps of
// 25, and the timeline's exact comparisons rely on landing on those values.
std::uint16_t TimelineCounter;

namespace {

constexpr std::uint16_t kTimelineStep = 25;
constexpr std::uint16_t kTimelineWrap = 11000;
constexpr std::uint16_t kMessageX = 1;
constexpr std::uint16_t kMessageY = 220;
constexpr std::uint16_t kBandOffset = 220 * 256;
constexpr std::uint16_t kBandFillBytes = 25 * 256;
constexpr std::uint8_t kBandColour = 1;

void DrawMessage(int number) {
  DrawText(kMessageX, kMessageY, kIntroMessages[number]);
}

bool InRange(std::uint16_t value, std::uint16_t first, std::uint16_t last) {
  return value >= first && value <= last;
}

}  // namespace

void ClearIntroState() {
  TimelineCounter = 0;
}

// The 26 overlapping fills each start one byte further on. Together they cover offsets 56320 to
// 62744, so the 16-bit offset does not wrap.
void ClearMessageBand() {
  for (std::uint16_t k = 0; k <= 25; ++k) {
    pc::FillBytes(0xA000, static_cast<std::uint16_t>(kBandOffset + k), kBandFillBytes, kBandColour);
  }
}

// Messages are drawn on a single pass, while a clearing range spans several: 890 to 999 is met at
// 900, 925, 950 and 975. A step that skipped 1000 would lose message 1 altogether.
void RunTimelineAction() {
  const std::uint16_t counter = TimelineCounter;
  if (counter == 0) {
    DrawMessage(0);
  } else if (InRange(counter, 890, 999)) {
    ClearMessageBand();
  } else if (counter == 1000) {
    DrawMessage(1);
  } else if (InRange(counter, 2900, 2999)) {
    ClearMessageBand();
  } else if (counter == 3000) {
    DrawMessage(2);
  } else if (InRange(counter, 4900, 4999)) {
    ClearMessageBand();
  } else if (counter == 5000) {
    DrawMessage(3);
  } else if (InRange(counter, 6900, 6999)) {
    ClearMessageBand();
  } else if (counter == 7000) {
    DrawMessage(4);
  } else if (InRange(counter, 8900, 8999)) {
    ClearMessageBand();
  } else if (counter == 9000) {
    DrawMessage(5);
  } else if (counter == 10000) {
    ClearMessageBand();
  }
}

void RunIntro() {
  {
    MusicPlayer music;  // its construction is Init, its destruction Done
    music.SetSong(ProgramData.song);
    music.Play();
    SetMode256();
    SetIntroPalette();
    BuildPlasmaTables();
    LoadGlyphFont(TitleFont);
    DrawText(30, 10, kIntroTitle);
    FreeGlyphs();
    // The table is emptied between the two fonts, so no title glyph entry remains when the message
    // font is loaded.
    GlyphTable = {};
    LoadGlyphFont(MessageFont);
    TimelineCounter = 0;
    for (;;) {
      DrawPlasma();
      RunTimelineAction();
      TimelineCounter = static_cast<std::uint16_t>(TimelineCounter + kTimelineStep);
      // 10975 is the last value used; the next step gives 11000 and restarts at 0, which draws
      // message 0 again. A full cycle is 440 passes.
      if (TimelineCounter >= kTimelineWrap) TimelineCounter = 0;
      WaitVerticalRetrace();
      if (KeyAvailable()) break;
    }
    FreeGlyphs();
  }
  // The inner block has ended by now, so the music player is already destroyed when the mode
  // changes.
  SetTextMode(3);
}
