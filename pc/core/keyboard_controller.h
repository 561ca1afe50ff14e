// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller: port 60h holds the last scan code byte, port 64h its status. Key
// events arrive at machine times; each byte raises IRQ 1 when it reaches the output buffer, and
// the next one follows a byte time after the previous has been read.
//
// Sources: the IBM PC/AT Technical Reference (the 8042's output buffer at 60h, its status at 64h
// with bit 0 the buffer full, IRQ 1) and the IBM Keyboard Technical Reference (scan code set 1,
// as the controller translates it). A byte takes 1 ms, a round figure for the keyboard's serial
// line (11 bits at 10-16.7 kHz); nothing here was timed on a real keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "pc/core/devices.h"
#include "pc/core/interrupt_controller.h"
#include "pc/core/machine_state.h"

namespace pc {

class KeyboardController : public TimedDevice, public PortDevice {
 public:
  // One byte of the serial keyboard protocol takes about a millisecond.
  static constexpr Picoseconds kByteInterval = Microseconds(1000);

  using Notify = std::function<void(Picoseconds time_ps, std::span<const std::uint8_t> scan_codes)>;

  KeyboardController(InterruptController& interrupts, const Picoseconds& now_ps)
      : interrupts_(interrupts), now_ps_(now_ps) {}

  // Queues the set-1 scan code bytes of one key event (a press or a release) at `time_ps`.
  // Events at the same time keep the order in which they were queued.
  void Schedule(Picoseconds time_ps, std::span<const std::uint8_t> scan_codes);
  void set_notify(Notify notify) { notify_ = std::move(notify); }

  Picoseconds RunUntil(Picoseconds now_ps) override;
  std::uint8_t ReadPort(std::uint16_t port) override;
  void WritePort(std::uint16_t /*port*/, std::uint8_t /*value*/) override {}

  // The scheduled codes go by value; the notify hook is the host's.
  void SerializeState(StateSerializer& state);

 private:
  void LoadNextByte();

  InterruptController& interrupts_;
  std::multimap<Picoseconds, std::vector<std::uint8_t>> scheduled_;
  std::deque<std::uint8_t> waiting_;
  std::uint8_t output_ = 0;
  bool output_full_ = false;
  Picoseconds next_byte_ps_ = 0;
  const Picoseconds& now_ps_;
  Notify notify_;
};

}  // namespace pc
