// SPDX-License-Identifier: GPL-2.0-or-later
// The program's instructions, carried out on the current machine.
#include "pc/core/machine.h"
#include "pc/program_interface/delay.h"
#include "pc/program_interface/heap.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"
#include "pc/program_interface/player_kit.h"
#include "pc/program_interface/ports.h"

namespace pc {
namespace {

// Carries out each free function of the program interface on whatever machine CurrentMachine()
// gives at the moment of the call, so nothing is kept here between calls. Ports, memory,
// interrupts, delays and the player kit go straight to the machine, while data placement, code
// addresses and the heap go through its operating system. That second group passes this lookup
// first, which throws MachineFault on a machine without DOS instead of following a null pointer.
OperatingSystem& CurrentDos() {
  OperatingSystem* dos = CurrentMachine().operating_system();
  if (dos == nullptr) throw MachineFault("the machine has no DOS");
  return *dos;
}

}  // namespace

std::uint8_t InPort(std::uint16_t port) {
  return CurrentMachine().In(port);
}
std::uint8_t InPortUntil(std::uint16_t port, std::uint8_t mask, std::uint8_t wanted) {
  return CurrentMachine().InUntil(port, mask, wanted);
}
void OutPort(std::uint16_t port, std::uint8_t value) {
  CurrentMachine().Out(port, value);
}
void OutPortWord(std::uint16_t port, std::uint16_t value) {
  CurrentMachine().OutWord(port, value);
}

std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
  // By real-mode addressing, segment times 16 plus offset, different pairs can name one byte:
  // 0800:1100 and 0910:0000 are both 9100h.
  return CurrentMachine().memory().Read(Memory::Linear(segment, offset));
}
std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  return CurrentMachine().memory().ReadWord(Memory::Linear(segment, offset));
}
void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  CurrentMachine().memory().Write(Memory::Linear(segment, offset), value);
}
void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  CurrentMachine().memory().WriteWord(Memory::Linear(segment, offset), value);
}
void FillBytes(std::uint16_t segment, std::uint16_t offset, std::uint32_t count,
               std::uint8_t value) {
  CurrentMachine().memory().Fill(Memory::Linear(segment, offset), count, value);
}
void MoveBytes(std::uint16_t destination_segment, std::uint16_t destination_offset,
               std::uint16_t source_segment, std::uint16_t source_offset, std::uint32_t count) {
  CurrentMachine().memory().Move(Memory::Linear(destination_segment, destination_offset),
                                 Memory::Linear(source_segment, source_offset), count);
}

FarPointer PlaceInDataSegment(std::span<const std::uint8_t> data) {
  return CurrentDos().PlaceData(data);
}
FarPointer ReserveInDataSegment(std::size_t size) {
  return CurrentDos().ReserveData(size);
}

void DisableInterrupts() {
  CurrentMachine().DisableInterrupts();
}
void EnableInterrupts() {
  CurrentMachine().EnableInterrupts();
}
void CallInterrupt(int number, Registers& registers) {
  CurrentMachine().CallInterrupt(number, registers);
}
FarPointer GetInterruptVector(int number) {
  return CurrentMachine().GetVector(number);
}
void SetInterruptVector(int number, FarPointer address) {
  CurrentMachine().SetVector(number, address);
}
FarPointer CodeAddress(ProgramRoutine routine) {
  return CurrentDos().CodeAddress(routine);
}

void RunDelayLoop(std::uint32_t iterations) {
  // The factor 1000 turns nanoseconds into picoseconds: one iteration is 1,000,000 ps, so 50
  // iterations advance the machine by 50 us. The product is formed in 64 bits, where even the
  // largest 32-bit count fits.
  CurrentMachine().Advance(static_cast<Picoseconds>(iterations) * kDelayLoopIterationNanoseconds *
                           1000);
}

void CallPlayerKit(Registers& registers) {
  // The kit is reached through its code address, and the one register block carries the request in
  // and the answer back: after AH = 4 the caller finds the port in AX and the outcome in carry.
  CurrentMachine().CallFar(kPlayerKitEntry, registers);
}

std::uint8_t* GetMem(std::size_t size) {
  return CurrentDos().GetMem(size);
}
void FreeMem(std::uint8_t* block, std::size_t size) {
  CurrentDos().FreeMem(block, size);
}

}  // namespace pc
