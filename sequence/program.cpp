// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: what the loader and the runtime do before the main sequence.
#include "sequence/program.h"

#include "display/console.h"
#include "sequence/main_sequence.h"
#include "sequence/program_state.h"

void ProgramEntry() {
  ClearProgramState();
  PlaceProgramData();
  StartConsole();
  RunMainSequence();
}
