// SPDX-License-Identifier: GPL-2.0-or-later
// The intro's set-up, frame loop with its message timeline, and teardown.
#include "program/intro/intro.h"

#include "data/message_font.h"
#include "data/title_font.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "program/display/mode256.h"
#include "program/display/palette.h"
#include "program/intro/glyph_fonts.h"
#include "program/intro/plasma.h"
#include "program/music/music_player.h"
#include "program/sequence/program_data.h"

// Runs the intro: each frame draws the plasma, performs the timeline's action for the current
// counter, advances the counter and waits for the retrace. The title is drawn once with its own
// font, which is then replaced by the message font for the loop. Messages are also drawn once and
// stay visible, because the plasma leaves their rows alone. The waiting key ends the loop but is
// not read here; the main sequence flushes it.
std::uint16_t TimelineCounter;

namespace {

constexpr std::uint16_t kTimelineStep = 25;
constexpr std::uint16_t kTimelineWrap = 11000;
constexpr std::uint16_t kMessageX = 1;
constexpr std::uint16_t kMessageY = 220;
constexpr std::uint16_t kBandOffset = 220 * 256;
constexpr std::uint16_t kBandFillBytes = 25 * 256;
constexpr std::uint8_t kBandColour = 1;

// What the frame loop does at which counter values (ranges inclusive): draw a message, or clear
// the band before the next one.
constexpr int kClearBand = -1;
struct TimelineEntry {
  std::uint16_t first;
  std::uint16_t last;
  int message;
};
// The counter takes multiples of 25 only, so a single-value entry must be one too or it is
// skipped. The range 890-999 is met at 900, 925, 950 and 975, four frames of clearing before
// message 1 at 1000.
constexpr std::array<TimelineEntry, 12> kTimeline = {{
    {0, 0, 0},
    {890, 999, kClearBand},
    {1000, 1000, 1},
    {2900, 2999, kClearBand},
    {3000, 3000, 2},
    {4900, 4999, kClearBand},
    {5000, 5000, 3},
    {6900, 6999, kClearBand},
    {7000, 7000, 4},
    {8900, 8999, kClearBand},
    {9000, 9000, 5},
    {10000, 10000, kClearBand},
}};

}  // namespace

void ClearIntroState() {
  TimelineCounter = 0;
}

// Each of the 26 fills covers 25 rows and starts one byte later than the last. Together they cover
// rows 220-244 and the first 25 pixels of row 245. Glyphs are transparent, so without this the old
// message would show through the new one.
void ClearMessageBand() {
  for (std::uint16_t k = 0; k <= 25; ++k) {
    pc::FillBytes(0xA000, static_cast<std::uint16_t>(kBandOffset + k), kBandFillBytes, kBandColour);
  }
}

void RunTimelineAction() {
  for (const TimelineEntry& entry : kTimeline) {
    if (TimelineCounter < entry.first || TimelineCounter > entry.last) continue;
    if (entry.message == kClearBand) {
      ClearMessageBand();
    } else {
      DrawText(kMessageX, kMessageY, kIntroMessages[entry.message]);
    }
    return;
  }
}

void RunIntro() {
  {
    // The inner block ends the player's life, and with it the music, before text mode is set.
    MusicPlayer music;  // its construction is Init, its destruction Done
    music.SetSong(ProgramData.song);
    music.Play();
    SetMode256();
    SetIntroPalette();
    BuildPlasmaTables();
    LoadGlyphFont(TitleFont);
    DrawText(30, 10, kIntroTitle);
    FreeGlyphs();
    // FreeGlyphs keeps the widths, and DrawText would still move the pen by them for characters
    // that the message font lacks.
    GlyphTable = {};
    LoadGlyphFont(MessageFont);
    TimelineCounter = 0;
    for (;;) {
      DrawPlasma();
      RunTimelineAction();
      TimelineCounter = static_cast<std::uint16_t>(TimelineCounter + kTimelineStep);
      // 11000 / 25 gives 440 frames a round, after which message 0 is drawn again.
      if (TimelineCounter >= kTimelineWrap) TimelineCounter = 0;
      WaitVerticalRetrace();
      if (KeyAvailable()) break;
    }
    FreeGlyphs();
  }
  SetTextMode(3);
}
