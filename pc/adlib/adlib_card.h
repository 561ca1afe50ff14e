// SPDX-License-Identifier: GPL-2.0-or-later
// The AdLib card: an OPL2 on the ISA bus at 388h. The card decodes the ports, keeps the timers
// and the status, and turns machine time into samples of its synthesiser core.
//
//   388h write  register index (00h-FFh)
//   388h read   status (see opl_timers.h)
//   389h write  data for the selected register: 02h-04h go to the timers, the rest to the core
//   389h read   nothing drives the bus: FFh
//
// Samples: mono 16-bit at 49,716 Hz, sample n at n / 49,716 s, handed to the machine's observer
// in time order. Before a data write takes effect every sample before that moment is produced,
// so each write sounds from its own moment on.
//
// Sources: the AdLib card's programming guide (ports 388h/389h, the timer test by which
// programs find the card, which tests/pc/adlib/adlib_card_test.cpp runs through the ports) and
// Yamaha's YM3812 (OPL2) application manual (registers 02h-04h, the status byte, the 3.579545
// MHz clock). The synthesiser is AdPlug's Nuked OPL3 core
// (nuked_opl_core.h); the ports, timers and timing are this card's own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/adlib/opl_core.h"
#include "pc/adlib/opl_timers.h"
#include "pc/core/devices.h"
#include "pc/core/time.h"

namespace pc {

class Machine;

class AdlibCard : public Component, public PortDevice, public TimedDevice {
 public:
  static constexpr std::uint16_t kBasePort = 0x388;
  // Samples produced at a time when nothing writes: about 5 ms, so hosts get sound steadily.
  static constexpr std::int64_t kBlockSamples = 256;

  // With the default core, AdPlug's Nuked OPL3 in OPL2 mode.
  explicit AdlibCard(Machine& machine);
  AdlibCard(Machine& machine, std::unique_ptr<OplCore> core);
  ~AdlibCard() override;

  std::uint8_t ReadPort(std::uint16_t port) override;
  // The status holds until a timer sets its flag: the player kit reads it dozens of times after
  // each register write.
  std::uint8_t ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) override;
  void WritePort(std::uint16_t port, std::uint8_t value) override;
  Picoseconds RunUntil(Picoseconds now_ps) override;
  // The block of samples is only where they are made before they go out: not state.
  void SerializeState(StateSerializer& state) override;

  // Samples produced since power-on.
  std::int64_t samples_produced() const { return samples_produced_; }

 private:
  void ProduceSamplesBefore(Picoseconds time_ps);
  void WriteData(std::uint8_t value);

  Machine& machine_;
  std::unique_ptr<OplCore> core_;
  OplTimers timers_;
  std::uint8_t selected_index_ = 0;
  std::int64_t samples_produced_ = 0;
  std::vector<std::int16_t> block_;
};

}  // namespace pc
