// The interfaces through which the machine's parts meet: components, port devices, timed devices
// and video memory.
#pragma once

#include <cstdint>

#include "pc/core/time.h"

namespace pc {

// Anything the machine owns.
class Component {
 public:
  virtual ~Component() = default;
};

// A device that answers I/O ports; the bus has already charged the access's time.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
  virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;
  // A read that also says until when further reads of `port` give the same value and do nothing
  // a repeat would not, so long as nothing else touches the machine in between (no write, call,
  // interrupt or timed event). 0, the default: every read goes to the device. One call for both,
  // since a busy wait makes such a read each time the answer changes.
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

// The video window A0000h-BFFFFh as the CPU sees it; offsets are from A0000h.
class VideoMemory {
 public:
  // Stores the adapter lets through without a call: offsets below `size` (0 while there are
  // none) are one byte each, offset o at bytes[4 * (o & ~3) + (o & 3)] (a chained 256-colour
  // layout), and a store made before `until_ps` needs nothing else of the adapter but its record
  // of changes: the count of writes moved on, and its new value set as the stamp of the page
  // page_stamps[o / kPageSize]. The program's drawing is millions of stores a second; each call
  // would cost more than the store.
  struct DirectStores {
    static constexpr std::uint32_t kPageSize = 256;
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    Picoseconds until_ps = 0;
    std::uint64_t* write_count = nullptr;
    std::uint64_t* page_stamps = nullptr;

    std::uint8_t* At(std::uint32_t offset) const {
      return bytes + ((offset & ~3u) << 2) + (offset & 3);
    }
    void Note(std::uint32_t first_offset, std::uint32_t last_offset) const {
      const std::uint64_t stamp = ++*write_count;
      for (std::uint32_t page = first_offset / kPageSize; page <= last_offset / kPageSize; ++page)
        page_stamps[page] = stamp;
    }
  };

  virtual ~VideoMemory() = default;
  virtual std::uint8_t ReadVideoMemory(std::uint32_t offset) = 0;
  virtual void WriteVideoMemory(std::uint32_t offset, std::uint8_t value) = 0;
  // A 16-bit store, low byte first, both bytes inside the window: one call for the two.
  virtual void WriteVideoMemoryWord(std::uint32_t offset, std::uint16_t value) {
    WriteVideoMemory(offset, static_cast<std::uint8_t>(value));
    WriteVideoMemory(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }

  // The memory's record, which the adapter keeps up to date while attached.
  void AttachDirectStores(DirectStores* stores) { direct_stores_ = stores; }

 protected:
  DirectStores* direct_stores_ = nullptr;
};

}  // namespace pc
