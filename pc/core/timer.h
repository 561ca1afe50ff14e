// SPDX-License-Identifier: GPL-2.0-or-later
// Channel 0 of the programmable interval timer at its power-on divisor of 65,536: IRQ 0 about
// 18.2 times a second, the nth tick at exactly n x 65,536 / 1,193,182 s.
//
// Sources: Intel's 8254 datasheet (a count of 0 divides by 65,536) and the IBM PC/AT Technical
// Reference (the timer's input, the 14.31818 MHz crystal divided by 12, on IRQ 0). The input is
// taken as the whole 1,193,182 Hz rather than 1,193,181.8. Only channel 0 at its power-on
// setting is modelled: the program never reprograms the timer. tests/pc/core/timer_test.cpp
// holds the ticks of an hour to their exact moments.
#pragma once

#include <cstdint>

#include "pc/core/devices.h"
#include "pc/core/interrupt_controller.h"
#include "pc/core/machine_state.h"

namespace pc {

class IntervalTimer : public TimedDevice {
 public:
  static constexpr std::int64_t kInputClockHz = 1'193'182;
  static constexpr std::int64_t kDivisor = 65'536;

  explicit IntervalTimer(InterruptController& interrupts) : interrupts_(interrupts) {}

  static Picoseconds TickTime(std::int64_t tick) {
    return EventTime(tick, kDivisor, kInputClockHz);
  }

  Picoseconds RunUntil(Picoseconds now_ps) override {
    while (TickTime(next_tick_) <= now_ps) {
      interrupts_.Raise(0);
      ++next_tick_;
    }
    return TickTime(next_tick_);
  }

  // Ticks raised so far; the first falls one period after power-on.
  std::int64_t ticks_raised() const { return next_tick_ - 1; }

  void SerializeState(StateSerializer& state) { state(next_tick_); }

 private:
  InterruptController& interrupts_;
  std::int64_t next_tick_ = 1;
};

}  // namespace pc
