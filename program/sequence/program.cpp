// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: what the loader and the runtime do before the main sequence.
#include "program/sequence/program.h"

#include "program/display/console.h"
#include "program/sequence/main_sequence.h"
#include "program/sequence/program_state.h"

void ProgramEntry() {
  ClearProgramState();
  PlaceProgramData();
  StartConsole();
  RunMainSequence();
}
