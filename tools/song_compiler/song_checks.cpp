// SPDX-License-Identifier: GPL-2.0-or-later
// Cross-checks of a song: patterns numbered without gaps and all played, an order list that
// starts on a pattern, and jumps that land on a pattern (never on another jump).
#include "tools/song_compiler/song_checks.h"

#include <algorithm>
#include <string>

namespace song_compiler {
namespace {

// Checks a parsed song across its parts and adds what it finds to the caller's Diagnostics,
// without changing the song. CheckSong makes three passes: over the pattern numbers, the order
// list and the Dx effects in the cells. The last two share CheckLanding, which decides whether a
// position can be continued from. All of them rest on how an order entry is coded: with bit 7
// clear it is a pattern number, with bit 7 set it is a jump, or a loop when it is FFh.
bool IsPatternEntry(std::uint8_t entry) {
  return (entry & OrderJump) == 0;
}

// Why the player could not continue at the position, or empty if it holds a pattern.
std::string CheckLanding(const Song& song, int position) {
  // This test must come first, since the next one indexes the order list with the position.
  if (position >= static_cast<int>(song.order.size())) {
    return "position " + std::to_string(position) + " is past the end of the order list";
  }
  if (!IsPatternEntry(song.order[position])) {
    return "position " + std::to_string(position) + " is itself a loop or a jump";
  }
  return {};
}

// Relies on the patterns being sorted by number, so that without gaps each number equals its
// index. Numbers 0, 1, 3 fail at index 2: pattern 2 was expected before pattern 3.
void CheckPatternNumbers(const Song& song, Diagnostics& diagnostics) {
  if (song.patterns.empty()) diagnostics.Error(0, "the song has no pattern");
  for (std::size_t index = 0; index < song.patterns.size(); ++index) {
    const Pattern& pattern = song.patterns[index];
    // Negative numbers are passed over and get no message here.
    if (pattern.number >= 0 && pattern.number != static_cast<int>(index)) {
      diagnostics.Error(pattern.line,
                        "patterns must be numbered from 0 without gaps: expected "
                        "pattern " +
                            std::to_string(index) + " before pattern " +
                            std::to_string(pattern.number));
      // One gap shifts the patterns after it as well, so only the first mismatch is reported.
      return;
    }
  }
}

void CheckOrder(const Song& song, Diagnostics& diagnostics) {
  if (song.order_line == 0) {
    diagnostics.Error(0, "the song has no order list");
    return;
  }
  const int line = song.order_line;
  const int pattern_count = static_cast<int>(song.patterns.size());
  if (!song.order.empty() && !IsPatternEntry(song.order.front())) {
    diagnostics.Error(line, "the order list must begin with a pattern, not a loop or a jump");
  }
  for (std::size_t position = 0; position < song.order.size(); ++position) {
    const std::uint8_t entry = song.order[position];
    const std::string where = "order position " + std::to_string(position) + ": ";
    if (IsPatternEntry(entry)) {
      // Comparing with the count is enough because the numbers must run from 0 without gaps; where
      // they do not, CheckPatternNumbers has already reported it.
      if (entry >= pattern_count) {
        diagnostics.Error(line, where + "pattern " + std::to_string(entry) + " is not defined");
      }
    } else if (entry != OrderLoop) {
      // Clearing bit 7 leaves the position: 83h is a jump to 3. FFh was taken as the loop above,
      // so it never gets here as a jump to 127.
      const int target = entry & ~OrderJump;
      if (target >= pattern_count) {
        // The loader compares a jump's target with the pattern count and drops it otherwise.
        diagnostics.Error(line, where + "jump:" + std::to_string(target) +
                                    " must target a position below the pattern count (" +
                                    std::to_string(pattern_count) + ")");
      } else if (std::string error = CheckLanding(song, target); !error.empty()) {
        diagnostics.Error(line,
                          where + "jump:" + std::to_string(target) + " lands badly: " + error);
      }
    }
  }
  // Being in the list is all that is asked; whether the jumps let the player reach that position
  // is not examined.
  for (const Pattern& pattern : song.patterns) {
    if (std::find(song.order.begin(), song.order.end(), pattern.number) == song.order.end()) {
      diagnostics.Error(pattern.line,
                        "pattern " + std::to_string(pattern.number) + " is not in the order list");
    }
  }
}

// Effect Dx continues at position x + 1.
void CheckPositionJumps(const Song& song, Diagnostics& diagnostics) {
  for (const Pattern& pattern : song.patterns) {
    for (int row = 0; row < RowCount; ++row) {
      for (int channel = 0; channel < ChannelCount; ++channel) {
        const Cell& cell = pattern.rows[row][channel];
        // In an instrument change the second byte is not an effect, so a high digit of D there
        // must not be taken for a jump.
        if (cell.note == InstrumentChangeNote || (cell.effect & 0xF0) != 0xD0) continue;
        // D0 leads to position 1 and DF to position 16, so no Dx effect can lead to position 0.
        const int target = (cell.effect & 0x0F) + 1;
        if (std::string error = CheckLanding(song, target); !error.empty()) {
          diagnostics.Error(pattern.row_lines[row],
                            "channel " + std::to_string(channel) + ": effect D" +
                                "0123456789ABCDEF"[target - 1] + " lands badly: " + error);
        }
      }
    }
  }
}

}  // namespace

// The passes all run even if an earlier one has reported errors, so none of them may assume that
// the others found nothing.
void CheckSong(const Song& song, Diagnostics& diagnostics) {
  CheckPatternNumbers(song, diagnostics);
  CheckOrder(song, diagnostics);
  CheckPositionJumps(song, diagnostics);
}

}  // namespace song_compiler
