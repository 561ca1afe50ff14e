// SPDX-License-Identifier: GPL-2.0-or-later
// The order of the program's screens.
#include "program/sequence/main_sequence.h"

#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "program/display/console.h"
#include "program/display/palette.h"
#include "program/greetings/greetings.h"
#include "program/intro/intro.h"
#include "program/nfo/nfo_viewer.h"

bool DetectVga() {
  pc::Registers registers;
  registers.ax = 0x1A00;  // read display combination code
  pc::CallInterrupt(0x10, registers);
  return registers.al() == 0x1A && registers.bl() >= 0x07 && registers.bl() != 0xFF;
}

void FlushKeyboard() {
  // The tail's low byte into the head's: both offsets lie below 100h, so the buffer is empty.
  pc::PokeByte(0x0040, 0x001A, pc::PeekByte(0x0040, 0x001C));
}

void RunMainSequence() {
  if (!DetectVga()) {
    WriteLine();
    WriteLine("ARGH!!! You need at least a VGA card for this!!");
    WriteLine();
    ExitProgram();
  }
  WriteLine();
  WriteLine("VORNASK.EXE CODED BY DREXO");
  DelayMs(1000);
  FadeToBlack();
  SetTextMode(3);
  RunIntro();
  FlushKeyboard();
  if (FileExists("VORNASK.NFO")) RunNfoViewer();
  FlushKeyboard();
  RunGreetings();
  ExitProgram();
}
