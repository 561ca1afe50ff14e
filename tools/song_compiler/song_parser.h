// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a song's text source into a Song. Every error goes to the diagnostics with its line;
// the song returned is only meaningful when there were none.
#pragma once

#include <string_view>

#include "tools/song_compiler/diagnostics.h"
#include "tools/song_compiler/song.h"

namespace song_compiler {

Song ParseSong(std::string_view text, Diagnostics& diagnostics);

}  // namespace song_compiler
