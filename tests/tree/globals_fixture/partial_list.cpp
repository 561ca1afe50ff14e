// SPDX-License-Identifier: GPL-2.0-or-later
// A list of the program's globals with the console's own left out, for the check's own test.
StateBlocks PartialList() {
  StateBlocks blocks;
  StateBlock(blocks, TextAttribute);
  StateBlock(blocks, StartupAttribute);
  StateBlock(blocks, BreakPressed);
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
