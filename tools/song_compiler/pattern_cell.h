// SPDX-License-Identifier: GPL-2.0-or-later
// Reads one channel column of a pattern row: a note with its effect ("C-4 F1", "--- ..",
// "off .."), or an instrument change by name ("@bass").
#pragma once

#include <string>
#include <string_view>

#include "tools/song_compiler/song.h"

namespace song_compiler {

struct PatternCell {
  Cell cell;
  std::string instrument_name;  // set for an instrument change; the cell is filled in later
};

// Returns an error message, empty when the text was a valid cell.
std::string ParsePatternCell(std::string_view text, PatternCell& result);

// The note byte for a name like "C-4" or "F#2", written at the pitch it sounds with the
// player's frequency table (its lowest entry is C#); 0 if the name is not a playable note.
int NoteByteFromName(std::string_view name);

}  // namespace song_compiler
