// SPDX-License-Identifier: GPL-2.0-or-later
// Power-on state and the timer tick of the system BIOS.
#include "pc/bios/bios.h"

#include "pc/bios/bios_data_area.h"
#include "pc/core/machine.h"

namespace pc {

// Points the machine's interrupt vectors at handlers registered here, fills in the data area, and
// from then on counts timer ticks in it. All 256 vectors first get a handler that does nothing, so
// the three real ones must be set after that loop. The tick keeps its count in machine RAM through
// the accessors, so a program that rewrites the count changes where the next tick continues.
Bios::Bios(Machine& machine) : machine_(machine) {
  InterruptController& interrupts = machine_.interrupts();
  interrupts.RegisterCode(kBiosDummyReturn, [](Registers&) {});
  for (int vector = 0; vector < 256; ++vector) interrupts.SetVector(vector, kBiosDummyReturn);
  interrupts.RegisterCode(kBiosTimerEntry, [this](Registers&) { TimerTick(); });
  interrupts.RegisterCode(kBiosKeyboardEntry, [this](Registers&) { KeyboardInterrupt(); });
  interrupts.RegisterCode(kBiosKeyboardServicesEntry,
                          [this](Registers& registers) { KeyboardService(registers); });
  interrupts.SetVector(0x08, kBiosTimerEntry);
  interrupts.SetVector(0x09, kBiosKeyboardEntry);
  interrupts.SetVector(0x16, kBiosKeyboardServicesEntry);

  WriteDataWord(bda::kEquipment, 0x0021);  // 80-column colour display, a floppy drive
  WriteDataWord(bda::kMemorySize, 640);
  // Equal head and tail mean an empty buffer. StoreKey leaves one of the 16 words unused to tell
  // full from empty, so 15 keys fit.
  WriteDataWord(bda::kKeyboardHead, bda::kKeyboardBuffer);
  WriteDataWord(bda::kKeyboardTail, bda::kKeyboardBuffer);
  WriteDataWord(bda::kKeyboardBufferStart, bda::kKeyboardBuffer);
  WriteDataWord(bda::kKeyboardBufferStop, bda::kKeyboardBufferEnd);
  WriteData(bda::kKeyboardFlags3, 0x10);  // an enhanced keyboard is attached
}

std::uint8_t Bios::ReadData(std::uint16_t offset) const {
  return machine_.memory().ram()[bda::kBase + offset];
}
void Bios::WriteData(std::uint16_t offset, std::uint8_t value) {
  machine_.memory().ram()[bda::kBase + offset] = value;
}
std::uint16_t Bios::ReadDataWord(std::uint16_t offset) const {
  return static_cast<std::uint16_t>(ReadData(offset) |
                                    (ReadData(static_cast<std::uint16_t>(offset + 1)) << 8));
}
void Bios::WriteDataWord(std::uint16_t offset, std::uint16_t value) {
  WriteData(offset, static_cast<std::uint8_t>(value));
  WriteData(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

void Bios::TimerTick() {
  machine_.Advance(kBiosTimerHandlerTime);
  std::uint32_t count = ReadDataWord(bda::kTimerCount) |
                        (static_cast<std::uint32_t>(ReadDataWord(bda::kTimerCount + 2)) << 16);
  // A count of 1800AFh steps to 1800B0h and so becomes 0; the flag is set to 1, not added to.
  if (++count >= bda::kTicksPerDay) {
    count = 0;
    WriteData(bda::kTimerOverflow, 1);
  }
  WriteDataWord(bda::kTimerCount, static_cast<std::uint16_t>(count));
  WriteDataWord(bda::kTimerCount + 2, static_cast<std::uint16_t>(count >> 16));
  Registers registers;
  // The hook runs after the new count is stored, so it sees this tick, and before the end of
  // interrupt.
  machine_.CallInterrupt(0x1C, registers);
  machine_.Out(0x20, 0x20);  // end of interrupt to the interrupt controller
}

}  // namespace pc
