// SPDX-License-Identifier: GPL-2.0-or-later
// Zeroing of the program's globals and placing of its data, as at every program start; the
// list of the globals as bytes.
#include "program/sequence/program_state.h"

#include "data/charset8x16.h"
#include "data/song_module.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "program/greetings/greetings.h"
#include "program/greetings/raster_colours.h"
#include "program/intro/glyph_fonts.h"
#include "program/intro/intro.h"
#include "program/intro/plasma.h"
#include "program/nfo/nfo_viewer.h"
#include "program/sequence/program_data.h"

// Brings the program's globals to their starting state and fills in the addresses of the data that
// the BIOS, DOS and the player kit read. Clearing comes before placing, because it also zeroes the
// address record. The screens rely on both having been done.
ProgramDataAddresses ProgramData;

void ClearProgramState() {
  ClearConsoleState();
  ClearPlasmaState();
  ClearGlyphState();
  ClearIntroState();
  ClearNfoState();
  ClearRasterState();
  ClearGreetingsState();
  ProgramData = {};
}

// A new global belongs both in this list and in a clearing function that ClearProgramState calls.
StateBlocks ProgramStateBlocks() {
  StateBlocks blocks;
  AddConsoleStateBlocks(blocks);
  StateBlock(blocks, PlasmaSine);
  StateBlock(blocks, PlasmaCosine);
  StateBlock(blocks, SinePhase);
  StateBlock(blocks, CosinePhase);
  StateBlock(blocks, GlyphBitmaps);
  StateBlock(blocks, GlyphTable);
  StateBlock(blocks, TimelineCounter);
  StateBlock(blocks, NfoLines);
  StateBlock(blocks, NfoLineCount);
  StateBlock(blocks, RasterColours);
  StateBlock(blocks, GreetingsLines);
  StateBlock(blocks, ProgramData);
  return blocks;
}

void PlaceProgramData() {
  ProgramData.song = pc::PlaceInDataSegment(SongModule);
  ProgramData.character_set = pc::PlaceInDataSegment(CharSet8x16);
  // 79 characters and the closing zero, which for a name of full length lands at offset 79.
  ProgramData.name_buffer = pc::ReserveInDataSegment(80);
  // DOS fills 43 bytes for a directory search.
  ProgramData.search_record = pc::ReserveInDataSegment(43);
  // The NFO reader asks DOS for the same kFileBufferSize bytes at a time, so a read cannot run
  // past this block.
  ProgramData.file_buffer = pc::ReserveInDataSegment(kFileBufferSize);
}
