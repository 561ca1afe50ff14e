// SPDX-License-Identifier: GPL-2.0-or-later
// Checks what spans the blocks of a parsed song: pattern numbering, the order list and the
// positions that jumps land on, where the player would misbehave or read past its data.
#pragma once

#include "tools/song_compiler/diagnostics.h"
#include "tools/song_compiler/song.h"

namespace song_compiler {

void CheckSong(const Song& song, Diagnostics& diagnostics);

}  // namespace song_compiler
