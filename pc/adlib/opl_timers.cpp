// SPDX-License-Identifier: GPL-2.0-or-later
// Timer overflows and status flags of the OPL2, computed at the moments they are looked at.
#include "pc/adlib/opl_timers.h"

#include <algorithm>

namespace pc {

void OplTimers::Timer::CatchUp(Picoseconds now_ps) {
  if (!running || next_overflow_ps > now_ps) return;
  if (!masked) overflowed = true;
  // Overflows since the last look, each reloading the preset: skip them in one step.
  const Picoseconds period = period_ps();
  next_overflow_ps += ((now_ps - next_overflow_ps) / period + 1) * period;
}

void OplTimers::Timer::Start(Picoseconds now_ps) {
  running = true;
  next_overflow_ps = now_ps + period_ps();
}

void OplTimers::CatchUp(Picoseconds now_ps) {
  for (Timer& timer : timers_) timer.CatchUp(now_ps);
}

void OplTimers::WriteRegister(std::uint8_t index, std::uint8_t value, Picoseconds now_ps) {
  CatchUp(now_ps);
  switch (index) {
    case 0x02:  // timer 1 preset, loaded at the next start or overflow
      timers_[0].preset = value;
      break;
    case 0x03:  // timer 2 preset
      timers_[1].preset = value;
      break;
    case 0x04:  // timer control
      if (value & 0x80) {
        for (Timer& timer : timers_) timer.overflowed = false;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        timer.masked = value & (0x40 >> i);
        if (timer.masked) timer.overflowed = false;
        const bool start = value & (0x01 << i);
        if (start && !timer.running) timer.Start(now_ps);
        if (!start) {
          timer.running = false;
          timer.next_overflow_ps = kNever;
        }
      }
      break;
    default:
      break;
  }
}

std::uint8_t OplTimers::ReadStatus(Picoseconds now_ps) {
  CatchUp(now_ps);
  std::uint8_t status = 0x06;
  if (timers_[0].overflowed) status |= 0x40;
  if (timers_[1].overflowed) status |= 0x20;
  if (status & 0x60) status |= 0x80;
  return status;
}

Picoseconds OplTimers::StatusSteadyUntil() const {
  Picoseconds until_ps = kNever;
  for (const Timer& timer : timers_) {
    if (timer.running && !timer.masked && !timer.overflowed)
      until_ps = std::min(until_ps, timer.next_overflow_ps);
  }
  return until_ps;
}

}  // namespace pc
