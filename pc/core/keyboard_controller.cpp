// SPDX-License-Identifier: GPL-2.0-or-later
// Scheduled key events, the byte FIFO and the output buffer of the keyboard controller.
#include "pc/core/keyboard_controller.h"

#include <algorithm>

namespace pc {

// Feeds scheduled scan codes to the program one byte at a time. RunUntil moves the bytes of due
// events into a FIFO, and LoadNextByte puts one in the output buffer and raises IRQ 1. Reading
// port 60h frees the buffer for the next.
void KeyboardController::Schedule(Picoseconds time_ps, std::span<const std::uint8_t> scan_codes) {
  scheduled_.emplace(time_ps, std::vector<std::uint8_t>(scan_codes.begin(), scan_codes.end()));
  WakeAt(time_ps);
}

Picoseconds KeyboardController::RunUntil(Picoseconds now_ps) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now_ps) {
    auto event = scheduled_.begin();
    if (notify_) notify_(event->first, event->second);
    waiting_.insert(waiting_.end(), event->second.begin(), event->second.end());
    scheduled_.erase(event);
  }
  if (!output_full_ && !waiting_.empty() && next_byte_ps_ <= now_ps) LoadNextByte();
  Picoseconds next = scheduled_.empty() ? kNever : scheduled_.begin()->first;
  if (!output_full_ && !waiting_.empty()) next = std::min(next, next_byte_ps_);
  return next;
}

void KeyboardController::SerializeState(StateSerializer& state) {
  std::uint64_t count = scheduled_.size();
  state(count);
  if (state.loading()) {
    // Read whole before the queue is replaced, so that a checkpoint cut short leaves it alone.
    std::vector<std::pair<Picoseconds, std::vector<std::uint8_t>>> events;
    for (std::uint64_t i = 0; i < count; ++i) {
      auto& [time_ps, scan_codes] = events.emplace_back();
      state(time_ps);
      state(scan_codes);
    }
    scheduled_.clear();
    // Equal times keep their order: a multimap inserts each after its equals.
    for (auto& [time_ps, scan_codes] : events) scheduled_.emplace(time_ps, std::move(scan_codes));
  } else {
    for (auto& [time_ps, scan_codes] : scheduled_) {
      Picoseconds time = time_ps;
      state(time);
      state(scan_codes);
    }
  }
  state(waiting_);
  state(output_);
  state(output_full_);
  state(next_byte_ps_);
}

void KeyboardController::LoadNextByte() {
  output_ = waiting_.front();
  waiting_.pop_front();
  output_full_ = true;
  interrupts_.Raise(1);
}

std::uint8_t KeyboardController::ReadPort(std::uint16_t port) {
  if (port == 0x64) return output_full_ ? 0x1D : 0x1C;  // bit 0: output buffer full
  if (output_full_) {
    output_full_ = false;
    // Set even when nothing waits, so an event arriving within the byte time is held back too.
    next_byte_ps_ = now_ps_ + kByteInterval;
    if (!waiting_.empty()) WakeAt(next_byte_ps_);
  }
  // Reading again before a new byte loads repeats the last one.
  return output_;
}

}  // namespace pc
