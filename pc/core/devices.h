// SPDX-License-Identifier: GPL-2.0-or-later
// The interfaces through which the machine's parts meet: components, port devices, timed devices,
// video memory and the display.
#pragma once

#include <cstdint>

#include "pc/core/time.h"

namespace pc {

class StateSerializer;

// Anything the machine owns.
class Component {
 public:
  virtual ~Component() = default;
  // Lists the component's state for a checkpoint, the one function for saving and loading
  // (machine_state.h). A load restores it in place: the same objects and buffers, for frames of
  // the program may point into them. What follows from other state is rebuilt, not saved.
  virtual void SerializeState(StateSerializer& state) = 0;
};

// A device that answers I/O ports; the bus has already charged the access's time.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
  virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;
  // A read that also says until when further reads of `port` give the same value and do nothing
  // a repeat would not, so long as no port is written and no timed event falls due in between
  // (the machine sees to both; a device's answer may change only by those). 0, the default:
  // every read goes to the device. One call for both, since a busy wait makes such a read each
  // time the answer changes.
  virtual std::uint8_t ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) {
    steady_until_ps = 0;
    return ReadPort(port);
  }
  // The same for a busy wait that tests only the bits of `mask`, and also until when those bits
  // hold (the others may change meanwhile).
  virtual std::uint8_t ReadPortBitsSteady(std::uint16_t port, std::uint8_t /*mask*/,
                                          Picoseconds& steady_until_ps,
                                          Picoseconds& bits_steady_until_ps) {
    const std::uint8_t value = ReadPortSteady(port, steady_until_ps);
    bits_steady_until_ps = steady_until_ps;
    return value;
  }
};

class TimedDevice;

// What a timed device is attached to: the machine, which runs it when it is due.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Asks for `device` to be run no later than `time_ps`.
  virtual void Wake(TimedDevice* device, Picoseconds time_ps) = 0;
};

// A device whose state follows machine time (beam, samples, timers, scheduled input).
class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  // Brings the device up to `now_ps`; returns when it next has something to do (kNever if not).
  virtual Picoseconds RunUntil(Picoseconds now_ps) = 0;

  void AttachScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }

 protected:
  // For a device whose next moment changes outside RunUntil (a port access, new input).
  void WakeAt(Picoseconds time_ps) {
    if (scheduler_) scheduler_->Wake(this, time_ps);
  }

 private:
  Scheduler* scheduler_ = nullptr;
};

// The video window A0000h-BFFFFh as the CPU sees it; offsets are from A0000h. How the window
// maps onto the adapter's memory is the adapter's own affair.
class VideoMemory {
 public:
  // Where the adapter takes plain stores by the fast path (StoreDirect): offsets below `size` (0
  // while there are none), made before `until_ps`, when nothing else of the adapter needs to
  // happen first. The program's drawing is millions of stores a second.
  struct DirectStores {
    std::uint32_t size = 0;
    Picoseconds until_ps = 0;
  };

  virtual ~VideoMemory() = default;
  // A store inside the adapter's DirectStores; a word one whose two bytes lie in one group of
  // four offsets (offset % 4 != 3). They never throw, and say so: where C++ exceptions are
  // JavaScript ones, a call that might throw goes out through JavaScript and back, and the
  // program's drawing makes millions of these calls a second.
  virtual void StoreDirect(std::uint32_t offset, std::uint8_t value) noexcept = 0;
  virtual void StoreDirectWord(std::uint32_t offset, std::uint16_t value) noexcept = 0;
  virtual std::uint8_t ReadVideoMemory(std::uint32_t offset) = 0;
  virtual void WriteVideoMemory(std::uint32_t offset, std::uint8_t value) = 0;
  // A 16-bit store, low byte first, both bytes inside the window: one call for the two.
  virtual void WriteVideoMemoryWord(std::uint32_t offset, std::uint16_t value) {
    WriteVideoMemory(offset, static_cast<std::uint8_t>(value));
    WriteVideoMemory(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }
  // `count` stores of `value` from `offset` on, all inside the window (REP STOSB): one call.
  virtual void FillVideoMemory(std::uint32_t offset, std::uint32_t count, std::uint8_t value) {
    for (std::uint32_t at = 0; at < count; ++at) WriteVideoMemory(offset + at, value);
  }

  // The memory's record, which the adapter keeps up to date while attached.
  void AttachDirectStores(DirectStores* stores) { direct_stores_ = stores; }

 protected:
  DirectStores* direct_stores_ = nullptr;
};

// The adapter whose frames the machine shows; after the program's exit the machine runs it on
// until one more whole frame is finished, as a PC's display goes on.
class Display {
 public:
  virtual ~Display() = default;
  virtual std::uint64_t frames_finished() const = 0;
  // Whether the frame being drawn at `time_ps` still has lines of its display area to begin.
  virtual bool DisplayInProgressAt(Picoseconds time_ps) const = 0;
};

}  // namespace pc
