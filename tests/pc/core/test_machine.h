// SPDX-License-Identifier: GPL-2.0-or-later
// Machines for the model tests: the core with only its BIOS and DOS (no adapters, so that hours
// of machine time run in moments), and readers of the BIOS data area.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/bios/bios.h"
#include "pc/bios/bios_data_area.h"
#include "pc/core/machine.h"
#include "pc/dos/dos.h"

namespace pc_test {

// A port that no device claims: it reads FFh, and costs a bus cycle like any other.
inline constexpr std::uint16_t kUnclaimedPort = 0x0210;

inline std::unique_ptr<pc::Machine> BuildCoreMachine(const pc::MachineProfile& profile = {}) {
  auto machine = std::make_unique<pc::Machine>(profile);
  machine->Attach(std::make_unique<pc::Bios>(*machine));
  machine->Attach(std::make_unique<pc::Dos>(*machine));
  return machine;
}

// When the nth timer tick falls: n x 65,536 / 1,193,182 s in whole picoseconds, rounded down,
// worked out in two parts so that it fits 64 bits.
inline pc::Picoseconds ExpectedTickTime(std::int64_t n) {
  constexpr std::int64_t kClockHz = 1'193'182;
  const std::int64_t cycles = n * 65'536;
  return cycles / kClockHz * pc::kPicosecondsPerSecond +
         cycles % kClockHz * pc::kPicosecondsPerSecond / kClockHz;
}

inline std::uint8_t BiosDataByte(pc::Machine& machine, std::uint16_t offset) {
  return machine.memory().Read(pc::bda::kBase + offset);
}
inline std::uint16_t BiosDataWord(pc::Machine& machine, std::uint16_t offset) {
  return machine.memory().ReadWord(pc::bda::kBase + offset);
}
inline std::uint32_t BiosTickCount(pc::Machine& machine) {
  return BiosDataWord(machine, pc::bda::kTimerCount) |
         (static_cast<std::uint32_t>(BiosDataWord(machine, pc::bda::kTimerCount + 2)) << 16);
}
inline void SetBiosTickCount(pc::Machine& machine, std::uint32_t count) {
  machine.memory().WriteWord(pc::bda::kBase + pc::bda::kTimerCount,
                             static_cast<std::uint16_t>(count));
  machine.memory().WriteWord(pc::bda::kBase + pc::bda::kTimerCount + 2,
                             static_cast<std::uint16_t>(count >> 16));
}

}  // namespace pc_test
