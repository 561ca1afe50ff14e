// The program's entry point.
#include "sequence/program.h"

#include "pc/cpu/interrupts.h"

void ProgramEntry() {
  pc::Registers registers;
  registers.ax = 0x4C00;
  pc::CallInterrupt(0x21, registers);
}
