// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time, the order in which the world catches up with it, interrupt delivery, and runs.
#include "pc/core/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "pc/core/hex.h"

namespace pc {
namespace {

std::string DescribeAddress(FarPointer address) {
  return Hex(address.segment, 4) + ":" + Hex(address.offset, 4);
}

std::string DescribeRegisters(const Registers& registers) {
  return "AX=" + Hex(registers.ax, 4) + " BX=" + Hex(registers.bx, 4) +
         " CX=" + Hex(registers.cx, 4) + " DX=" + Hex(registers.dx, 4);
}

}  // namespace

namespace {

std::uint64_t NextMachineSerial() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

Machine::Machine(MachineProfile profile)
    : profile_(std::move(profile)), serial_(NextMachineSerial()) {
  AddTimedDevice(&timer_);
  AddTimedDevice(&keyboard_);
  ports_.Claim(0x60, 0x60, &keyboard_);
  ports_.Claim(0x64, 0x64, &keyboard_);
  ports_.Claim(0x20, 0x21, &interrupts_);
  keyboard_.set_notify([this](Picoseconds, std::span<const std::uint8_t> scan_codes) {
    if (!logging_) return;
    std::string text = "key";
    for (std::uint8_t code : scan_codes) text += " " + Hex(code, 2) + "h";
    Log(text);
  });
}

Machine::~Machine() = default;

void Machine::AddTimedDevice(TimedDevice* device) {
  device->AttachScheduler(this);
  timed_.push_back({device, now_ps_});
  next_due_ps_ = std::min(next_due_ps_, now_ps_);
}

void Machine::Wake(TimedDevice* device, Picoseconds time_ps) {
  for (Timed& timed : timed_) {
    if (timed.device == device) timed.due_ps = std::min(timed.due_ps, time_ps);
  }
  next_due_ps_ = std::min(next_due_ps_, time_ps);
}

std::uint8_t Machine::ReadNotingSteadiness(std::uint16_t port) {
  // A read of another port may change what this one would give: the guarantee is this read's.
  PortDevice* device = ports_.DeviceAt(port);
  Picoseconds steady_until_ps = 0;
  const std::uint8_t value =
      device != nullptr ? device->ReadPortSteady(port, steady_until_ps) : std::uint8_t{0xFF};
  // Capped at the next due event, which may change the answer; a device woken earlier lowers
  // next_due_ps_, which In checks too.
  steady_read_ = {port, value, stop_requested_ ? 0 : std::min(steady_until_ps, next_due_ps_)};
  return value;
}

std::uint8_t Machine::InUntil(std::uint16_t port, std::uint8_t mask, std::uint8_t wanted) {
  for (;;) {
    const Picoseconds guaranteed_until_ps = std::min(steady_read_.until_ps, next_due_ps_);
    if (port == steady_read_.port && now_ps_ + kPortAccessTime < guaranteed_until_ps) {
      // The reads the steady-read guarantee answers, as In gives them.
      if ((steady_read_.value & mask) == wanted) {
        now_ps_ += kPortAccessTime;
        return steady_read_.value;
      }
      now_ps_ += (guaranteed_until_ps - now_ps_ - 1) / kPortAccessTime * kPortAccessTime;
      continue;
    }
    Advance(kPortAccessTime);
    PortDevice* device = ports_.DeviceAt(port);
    if (device == nullptr) {
      steady_read_ = {port, 0xFF, 0};
      if ((0xFF & mask) == wanted) return 0xFF;
      continue;
    }
    Picoseconds steady_until_ps = 0;
    Picoseconds bits_steady_until_ps = 0;
    const std::uint8_t value =
        device->ReadPortBitsSteady(port, mask, steady_until_ps, bits_steady_until_ps);
    if (stop_requested_) {
      steady_read_ = {port, value, 0};
      if ((value & mask) == wanted) return value;
      continue;
    }
    steady_read_ = {port, value, std::min(steady_until_ps, next_due_ps_)};
    if ((value & mask) == wanted) return value;
    // The reads before the tested bits change: what a loop would make of them.
    const Picoseconds bits_until_ps = std::min(bits_steady_until_ps, next_due_ps_);
    if (bits_until_ps > now_ps_ + kPortAccessTime)
      now_ps_ += (bits_until_ps - now_ps_ - 1) / kPortAccessTime * kPortAccessTime;
  }
}

void Machine::AdvanceTo(Picoseconds time_ps) {
  for (;;) {
    if (stop_requested_ && running_) {
      stop_requested_ = false;
      throw RunStopped{stop_reason_};
    }
    // Step to each moment at which something falls due, so that it happens at its own time.
    const Picoseconds step_ps = std::min(time_ps, next_due_ps_);
    if (step_ps > now_ps_) now_ps_ = step_ps;
    if (next_due_ps_ <= now_ps_) RunDueDevices();
    if (interrupts_.HasDeliverable()) {
      // The interrupted instruction (a port access, a delay loop) resumes once the handler has
      // returned, so the rest of its time comes after the handler's.
      const Picoseconds handler_start_ps = now_ps_;
      DeliverInterrupts();
      time_ps += now_ps_ - handler_start_ps;
    }
    if (now_ps_ >= time_ps && !(stop_requested_ && running_)) return;
  }
}

void Machine::IdleUntilNextEvent() {
  AdvanceTo(std::max(next_due_ps_, now_ps_ + 1));
}

void Machine::RunDueDevices() {
  // A device may make another one due at this same moment (a frame queues a key), hence passes.
  for (int pass = 0; pass < 4; ++pass) {
    for (Timed& timed : timed_) {
      if (timed.due_ps <= now_ps_) {
        timed.due_ps = kNever;
        const Picoseconds next_ps = timed.device->RunUntil(now_ps_);
        timed.due_ps = std::min(timed.due_ps, std::max(next_ps, now_ps_ + 1));
      }
    }
    next_due_ps_ = kNever;
    for (const Timed& timed : timed_) next_due_ps_ = std::min(next_due_ps_, timed.due_ps);
    if (next_due_ps_ > now_ps_) return;
  }
}

void Machine::EnableInterrupts() {
  interrupts_.set_enabled(true);
  if (interrupts_.HasDeliverable()) DeliverInterrupts();
}

void Machine::DeliverInterrupts() {
  while (interrupts_.enabled()) {
    const std::optional<int> irq = interrupts_.TakeHighestPending();
    if (!irq) return;
    Registers scratch;
    interrupts_.set_enabled(false);
    InvokeCode(interrupts_.Vector(0x08 + *irq), scratch, "hardware interrupt");
    interrupts_.set_enabled(true);
  }
}

void Machine::CallInterrupt(int number, Registers& registers) {
  if (logging_)
    Log("int " + Hex(static_cast<unsigned>(number), 2) + "h " + DescribeRegisters(registers));
  const bool was_enabled = interrupts_.enabled();
  interrupts_.set_enabled(false);
  InvokeCode(interrupts_.Vector(number), registers, "interrupt");
  // The return restores the caller's flags, the interrupt flag among them.
  interrupts_.set_enabled(was_enabled);
  if (interrupts_.HasDeliverable()) DeliverInterrupts();
}

void Machine::CallFar(FarPointer address, Registers& registers) {
  InvokeCode(address, registers, "far call");
}

void Machine::InvokeCode(FarPointer address, Registers& registers, const char* what) {
  const InterruptHandler* code = interrupts_.CodeAt(address);
  if (code == nullptr) {
    throw MachineFault(std::string(what) + " to " + DescribeAddress(address) +
                       ", where there is no code");
  }
  (*code)(registers);
}

void Machine::SetVector(int number, FarPointer address) {
  if (logging_)
    Log("vector " + Hex(static_cast<unsigned>(number), 2) + "h := " + DescribeAddress(address));
  interrupts_.SetVector(number, address);
}

void Machine::Log(const std::string& text) {
  if (observer_ == nullptr) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.6f ", ToSeconds(now_ps_));
  observer_->OnLog(stamp + text);
}

void Machine::RequestStop(std::string reason) {
  stop_requested_ = true;
  stop_reason_ = std::move(reason);
  next_due_ps_ = now_ps_;
}

RunResult Machine::Run(ProgramEntry entry) {
  CurrentMachineScope scope(*this);
  RunResult result;
  running_ = true;
  bool exited = false;
  try {
    if (operating_system_ != nullptr) operating_system_->StartProgram();
    entry();
    // A program that returns from its entry ends as its runtime would: DOS exit with code 0.
    Registers registers;
    registers.ax = 0x4C00;
    CallInterrupt(0x21, registers);
  } catch (const ProgramExit& exit) {
    result.exit_code = exit.code;
    exited = true;
  } catch (const RunStopped& stopped) {
    result.end = RunResult::End::kStopped;
    result.message = stopped.reason;
  } catch (const MachineFault& fault) {
    result.end = RunResult::End::kFault;
    result.message = fault.what();
  }
  if (logging_ && result.end == RunResult::End::kExited)
    Log("exit " + std::to_string(result.exit_code));
  if (exited) ShowOneMoreFrame();
  running_ = false;
  return result;
}

void Machine::ShowOneMoreFrame() {
  // A PC's display goes on showing what the program left on screen: a whole frame drawn after
  // the exit leaves the machine (the one being drawn at the exit may show only part of it). A
  // host may still stop it.
  if (display_ == nullptr) return;
  const std::uint64_t wanted =
      display_->frames_finished() + (display_->DisplayInProgressAt(now_ps_) ? 2 : 1);
  const Picoseconds give_up_ps = now_ps_ + kPicosecondsPerSecond;  // a display that shows none
  try {
    while (display_->frames_finished() < wanted && now_ps_ < give_up_ps) IdleUntilNextEvent();
  } catch (const RunStopped&) {
  } catch (const MachineFault&) {
    // What runs after the exit is the firmware's; the program's result stands.
  }
}

CurrentMachineScope::CurrentMachineScope(Machine& machine) : previous_(detail::current_machine) {
  detail::current_machine = &machine;
}
CurrentMachineScope::~CurrentMachineScope() {
  detail::current_machine = previous_;
}

}  // namespace pc
