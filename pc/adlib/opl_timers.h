// SPDX-License-Identifier: GPL-2.0-or-later
// The OPL2's two interval timers and its status register, kept by the card apart from the
// synthesiser core. They follow machine time lazily: state is brought up to a moment when it is
// read or written.
//
//   02h  timer 1 preset: counts up in 80 us units, overflows at 256 and reloads the preset
//   03h  timer 2 preset: the same in 320 us units
//   04h  bit 7 IRQ reset: clears the flags, the other bits are then ignored
//        bit 6 mask timer 1: its overflow leaves the status alone (setting it clears flag 1)
//        bit 5 mask timer 2: the same for timer 2
//        bit 1 start timer 2, bit 0 start timer 1 (a 0 -> 1 change loads the preset)
//   status (read at the base port)
//        bit 7 IRQ: flag 1 or flag 2; bit 6 timer 1 flag; bit 5 timer 2 flag;
//        bits 2-1 read as 1 on an OPL2 (an OPL3 reads them 0), the rest 0
//
// Sources: Yamaha's YM3812 (OPL2) application manual (the timer registers, their 80 us and
// 320 us units, the status flags and IRQ bit), which tests/pc/adlib/opl_timers_test.cpp holds
// the timers to, step by step.
#pragma once

#include <array>
#include <cstdint>

#include "pc/adlib/opl_timing.h"
#include "pc/core/time.h"

namespace pc {

class OplTimers {
 public:
  static bool IsTimerRegister(std::uint8_t index) { return index >= 0x02 && index <= 0x04; }

  void WriteRegister(std::uint8_t index, std::uint8_t value, Picoseconds now_ps);
  std::uint8_t ReadStatus(Picoseconds now_ps);
  // After a read: until when the status reads the same (the next overflow that sets a flag).
  Picoseconds StatusSteadyUntil() const;

 private:
  struct Timer {
    Picoseconds unit_ps = 0;
    std::uint8_t preset = 0;
    bool running = false;
    bool masked = false;
    bool overflowed = false;  // the status flag
    Picoseconds next_overflow_ps = kNever;

    Picoseconds period_ps() const { return (256 - preset) * unit_ps; }
    void CatchUp(Picoseconds now_ps);
    void Start(Picoseconds now_ps);
  };

  void CatchUp(Picoseconds now_ps);

  std::array<Timer, 2> timers_{Timer{.unit_ps = kOplTimer1Unit}, Timer{.unit_ps = kOplTimer2Unit}};
};

}  // namespace pc
