// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU's interrupt flag, the interrupt controller's pending requests (IRQ 0 has the highest
// priority, as on the PC's 8259), the vector table in low memory, and the code behind addresses.
//
// Sources: Intel's 8259A datasheet (fixed priority, the mask at 21h, the non-specific end of
// interrupt at 20h) and the IBM PC/AT Technical Reference (the timer on IRQ 0 at vector 08h,
// the keyboard on IRQ 1 at 09h). Only the master controller is modelled, without its in-service
// register: a request is delivered as soon as interrupts are enabled and it is unmasked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "pc/core/devices.h"
#include "pc/core/machine_state.h"
#include "pc/core/memory.h"
#include "pc/core/registers.h"

namespace pc {

using InterruptHandler = std::function<void(Registers&)>;

class InterruptController : public PortDevice {
 public:
  explicit InterruptController(Memory& memory) : memory_(memory) {}

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }

  // A request already pending is not counted twice, as with the 8259's request register.
  void Raise(int irq) { pending_ = static_cast<std::uint8_t>(pending_ | (1u << irq)); }
  bool IsPending(int irq) const { return (pending_ >> irq) & 1u; }
  bool HasDeliverable() const { return enabled_ && (pending_ & ~mask_) != 0; }
  // Removes and returns the highest-priority pending request, if any.
  std::optional<int> TakeHighestPending();

  FarPointer Vector(int number) const;
  void SetVector(int number, FarPointer address);

  // Code lives at addresses: the BIOS's, DOS's and the program's handlers are registered here.
  void RegisterCode(FarPointer address, InterruptHandler handler);
  const InterruptHandler* CodeAt(FarPointer address) const;

  // Ports 20h (commands: end of interrupt is accepted and needs nothing) and 21h (the mask).
  std::uint8_t ReadPort(std::uint16_t port) override { return port == 0x21 ? mask_ : 0; }
  void WritePort(std::uint16_t port, std::uint8_t value) override {
    if (port == 0x21) mask_ = value;
  }

  // The registry of code is not state: it names the handlers of the machine's own parts and the
  // program's routines, which a run only adds to, always at the same addresses.
  void SerializeState(StateSerializer& state) {
    state(enabled_);
    state(pending_);
    state(mask_);
  }

 private:
  Memory& memory_;
  bool enabled_ = true;
  std::uint8_t pending_ = 0;
  std::uint8_t mask_ = 0;
  std::unordered_map<std::uint32_t, InterruptHandler> code_;
};

}  // namespace pc
