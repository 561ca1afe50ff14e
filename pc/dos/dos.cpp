// SPDX-License-Identifier: GPL-2.0-or-later
// int 21h: the service dispatch, program start, the runtime error and exit.
#include "pc/dos/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/core/machine.h"

namespace pc {

Dos::Dos(Machine& machine)
    : machine_(machine),
      directory_(machine.profile().dos_directory),
      heap_(machine.profile().heap_bytes) {
  host_files_.fill(-1);
  machine_.interrupts().RegisterCode(kDosEntry,
                                     [this](Registers& registers) { Service(registers); });
  machine_.interrupts().SetVector(0x21, kDosEntry);
  machine_.set_operating_system(this);
}

Dos::~Dos() {
  machine_.set_operating_system(nullptr);
  CloseAllFiles();
}

void Dos::StartProgram() {
  std::uint8_t* ram = machine_.memory().ram();
  const std::uint32_t psp = Memory::Linear(kPspSegment, 0);
  std::fill(ram + psp, ram + psp + 0x100, 0);
  ram[psp + 0] = 0xCD;  // INT 20h, the PSP's traditional first bytes
  ram[psp + 1] = 0x20;
  ram[psp + 2] = 0x00;  // first segment beyond the program's memory: A000h
  ram[psp + 3] = 0xA0;
  ram[psp + 0x81] = 0x0D;  // an empty command tail
  std::memcpy(vectors_at_start_.data(), ram, vectors_at_start_.size());
  disk_transfer_area_ = {kPspSegment, 0x0080};
  next_data_segment_ = kDataSegmentStart;
  routines_.clear();
  heap_blocks_.clear();
  heap_in_use_ = 0;
  search_results_.clear();
  CloseAllFiles();
  machine_.interrupts().set_enabled(true);  // a program starts with interrupts enabled
}

void Dos::RunTimeError(int code) {
  // The runtime's message goes to the screen through the BIOS, as its console output does. A
  // buffer of this frame's own, not the heap: the output takes machine time, in which a
  // checkpoint may fall, and a frame loaded back must not own memory freed since.
  char message[48];
  const int length =
      std::snprintf(message, sizeof message, "Runtime error %d at 0000:0000.\r\n", code);
  for (int i = 0; i < length && i < static_cast<int>(sizeof message) - 1; ++i) {
    Registers registers;
    registers.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(message[i]));
    machine_.CallInterrupt(0x10, registers);
  }
  Exit(static_cast<std::uint8_t>(code));
}

void Dos::Fail(Registers& registers, DosError error) {
  registers.ax = error;
  registers.carry = true;
}

void Dos::Service(Registers& registers) {
  machine_.Advance(kDosServiceTime);
  registers.carry = false;
  switch (registers.ah()) {
    case 0x1A:  // set disk transfer area
      disk_transfer_area_ = {registers.ds, registers.dx};
      break;
    case 0x25:  // set interrupt vector
      machine_.SetVector(registers.al(), {registers.ds, registers.dx});
      break;
    case 0x2F:  // get disk transfer area
      registers.es = disk_transfer_area_.segment;
      registers.bx = disk_transfer_area_.offset;
      break;
    case 0x30:  // version: 5.0
      registers.ax = 0x0005;
      registers.bx = 0;
      break;
    case 0x35: {  // get interrupt vector
      const FarPointer vector = machine_.GetVector(registers.al());
      registers.es = vector.segment;
      registers.bx = vector.offset;
      break;
    }
    case 0x3D:
      Open(registers);
      break;
    case 0x3E:
      Close(registers);
      break;
    case 0x3F:
      Read(registers);
      break;
    case 0x4C:
      Exit(registers.al());
    case 0x4E:
      FindFirst(registers);
      break;
    case 0x4F:
      FindNext(registers);
      break;
    default:
      Fail(registers, kInvalidFunction);
      break;
  }
}

void Dos::Exit(std::uint8_t code) {
  // The program's interrupt hooks go with it: the vector table is put back as it was at start.
  std::memcpy(machine_.memory().ram(), vectors_at_start_.data(), vectors_at_start_.size());
  if (machine_.logging()) machine_.Log("vectors restored");
  CloseAllFiles();
  // The exit never returns through the interrupt that called it: the parent goes on with its
  // own flags, interrupts enabled, whatever the program left.
  machine_.interrupts().set_enabled(true);
  throw ProgramExit{code};
}

}  // namespace pc
