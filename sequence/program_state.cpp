// Zeroing of the program's globals and placing of its data, as at every program start.
#include "sequence/program_state.h"

#include "display/console.h"

void ClearProgramState() {
  ClearConsoleState();
}

void PlaceProgramData() {}
