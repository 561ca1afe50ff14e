// SPDX-License-Identifier: GPL-2.0-or-later
// AdPlug's chip interface carried out as an AdLib driver does it: every register write goes
// through the I/O ports at the card's base, with the status reads that give the chip time to
// take the index and the data. Each write thus costs machine time, card or no card.
#pragma once

#include <adplug/opl.h>

#include <cstdint>

#include "pc/core/machine_state.h"

namespace pc {

class Machine;

class PortOpl : public Copl {
 public:
  // Status reads after the index write (3.3 us) and after the data write (23 us).
  static constexpr int kIndexWaitReads = 6;
  static constexpr int kDataWaitReads = 35;

  explicit PortOpl(Machine& machine) : machine_(machine) {}

  std::uint16_t base_port() const { return base_port_; }
  void set_base_port(std::uint16_t port) { base_port_ = port; }

  void write(int reg, int val) override;
  // AdPlug's reset of the chip: every voice keyed off and silenced (the song's own start writes
  // set the rest).
  void init() override;

  std::uint8_t ReadStatus();

  void SerializeState(StateSerializer& state) {
    state(base_port_);
    state(currChip);
  }

 private:
  Machine& machine_;
  std::uint16_t base_port_ = 0x388;
};

}  // namespace pc
