// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual PC: machine time and the one rule of time, the port bus, memory, interrupts, the
// timer and the keyboard controller, with the BIOS, DOS and the attached adapters as components.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/core/devices.h"
#include "pc/core/interrupt_controller.h"
#include "pc/core/keyboard_controller.h"
#include "pc/core/memory.h"
#include "pc/core/observer.h"
#include "pc/core/operating_system.h"
#include "pc/core/port_bus.h"
#include "pc/core/profile.h"
#include "pc/core/time.h"
#include "pc/core/timer.h"

namespace pc {

// Costs in machine time of what the program does to the machine.
inline constexpr Picoseconds kPortAccessTime = Microseconds(1);  // about one ISA bus cycle

// Thrown by DOS's exit function; ends the run with the program's exit code.
struct ProgramExit {
  int code = 0;
};

// Thrown when a host ends the run early (window closed, time limit reached).
struct RunStopped {
  std::string reason;
};

// The program did what no real PC survives (called code that is not there).
class MachineFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunResult {
  enum class End { kExited, kStopped, kFault };
  End end = End::kExited;
  int exit_code = 0;
  std::string message;
};

class Machine : public Scheduler {
 public:
  explicit Machine(MachineProfile profile);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineProfile& profile() const { return profile_; }

  // --- Time ---
  Picoseconds now_ps() const { return now_ps_; }
  // Moves machine time on, bringing the world up to each moment in time order.
  void Advance(Picoseconds duration_ps) {
    const Picoseconds target = now_ps_ + duration_ps;
    if (target < next_due_ps_ && !stop_requested_) {
      now_ps_ = target;
      return;
    }
    AdvanceTo(target);
  }
  void AdvanceTo(Picoseconds time_ps);
  // Lets time run to the next moment at which anything happens (a BIOS wait for input).
  void IdleUntilNextEvent();
  void AddTimedDevice(TimedDevice* device);
  void Wake(TimedDevice* device, Picoseconds time_ps) override;

  // --- The CPU's view: ports, memory, interrupts ---
  std::uint8_t In(std::uint16_t port) {
    // A busy wait reads one port again and again: while its device says the answer holds and
    // nothing falls due, a read is only its time.
    const Picoseconds target_ps = now_ps_ + kPortAccessTime;
    if (port == steady_read_.port && target_ps < steady_read_.until_ps &&
        target_ps < next_due_ps_) {
      now_ps_ = target_ps;
      return steady_read_.value;
    }
    Advance(kPortAccessTime);
    return ReadNotingSteadiness(port);
  }
  // Reads `port` again and again until the bits of `mask` equal `wanted`, exactly as a loop of
  // reads would, and returns the read that ended it. The reads within the device's steady-read
  // guarantee that those bits hold cost only their time, taken at once.
  std::uint8_t InUntil(std::uint16_t port, std::uint8_t mask, std::uint8_t wanted);
  void Out(std::uint16_t port, std::uint8_t value) {
    Advance(kPortAccessTime);
    WriteBus(port, value);
    DeliverAfterWrite();
  }
  // The low byte to `port`, the high byte to `port` + 1, as one bus access.
  void OutWord(std::uint16_t port, std::uint16_t value) {
    Advance(kPortAccessTime);
    WriteBus(port, static_cast<std::uint8_t>(value));
    WriteBus(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
    DeliverAfterWrite();
  }
  // The machine's own firmware at the ports (the video BIOS programming the VGA): the bus's way,
  // without the access's time, which the firmware's service already charges.
  void OutFromFirmware(std::uint16_t port, std::uint8_t value) { WriteBus(port, value); }
  std::uint8_t InFromFirmware(std::uint16_t port) { return ReadNotingSteadiness(port); }
  void DisableInterrupts() { interrupts_.set_enabled(false); }
  void EnableInterrupts();
  // A software interrupt: through the vector, with interrupts disabled as the CPU does.
  void CallInterrupt(int number, Registers& registers);
  FarPointer GetVector(int number) const { return interrupts_.Vector(number); }
  void SetVector(int number, FarPointer address);
  // Calls the code at a far address with interrupts as they are (a far call).
  void CallFar(FarPointer address, Registers& registers);

  PortBus& ports() { return ports_; }
  Memory& memory() { return memory_; }
  InterruptController& interrupts() { return interrupts_; }
  IntervalTimer& timer() { return timer_; }
  KeyboardController& keyboard() { return keyboard_; }

  // --- Components ---
  template <class T>
  T* Attach(std::unique_ptr<T> component) {
    T* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }
  // The attached component of type T, if any: for hosts and tests that look into a device. The
  // machine itself reaches its parts only through the interfaces of devices.h.
  template <class T>
  T* FindComponent() const {
    for (const auto& component : components_)
      if (T* found = dynamic_cast<T*>(component.get())) return found;
    return nullptr;
  }
  // The display adapter and the operating system name themselves as they attach (nullptr as
  // they go).
  void set_display(Display* display) { display_ = display; }
  void set_operating_system(OperatingSystem* system) { operating_system_ = system; }
  OperatingSystem* operating_system() const { return operating_system_; }

  // --- Hosts ---
  void set_observer(MachineObserver* observer) { observer_ = observer; }
  MachineObserver* observer() const { return observer_; }
  bool logging() const { return logging_; }
  void set_logging(bool logging) { logging_ = logging; }
  // Writes one log line, prefixed with the machine time, to the observer.
  void Log(const std::string& text);
  // Ends the run at the next moment machine time moves (from a host callback).
  void RequestStop(std::string reason);
  bool running() const { return running_; }

  // Runs a program's entry on this machine, current for the duration, until it exits; then the
  // display shows one more frame, as a PC's goes on after the program has ended.
  using ProgramEntry = void (*)();
  RunResult Run(ProgramEntry entry);

  // --- Checkpoints (machine_state.h) ---
  // Replaces `out` with the machine's state: the core, then each component's part, each at a
  // page boundary. Host-facing things (the observer, logging, a stop request) are not in it.
  void SaveState(std::vector<std::uint8_t>& out) const;
  // Puts the state of `in`, saved by SaveState of this same machine, back in place. A checkpoint
  // cut short, of another machine or of another format is refused with std::runtime_error before
  // anything changes; one that passes those checks and is still refused part way (bytes damaged
  // inside, or a file open at its moment that cannot be opened again) leaves the machine unusable
  // until a good checkpoint is loaded. A stop request is cleared: the moment loaded had none.
  void LoadState(std::span<const std::uint8_t> in);

 private:
  void RunDueDevices();
  void DeliverInterrupts();
  // A write may unmask a waiting request, which the CPU takes before its next instruction.
  void DeliverAfterWrite() {
    if (interrupts_.HasDeliverable()) DeliverInterrupts();
  }
  void InvokeCode(FarPointer address, Registers& registers, const char* what);
  std::uint8_t ReadNotingSteadiness(std::uint16_t port);
  // Every port write goes through here, the one place that ends a steady-read guarantee: a port's
  // answer changes only by a write to some port or by time, and time is bounded by the guarantee
  // itself and by the next due event (checked where the guarantee is used).
  void WriteBus(std::uint16_t port, std::uint8_t value) {
    steady_read_.until_ps = 0;
    if (PortDevice* device = ports_.DeviceAt(port)) device->WritePort(port, value);
  }
  void ShowOneMoreFrame();
  // The core's and every component's state, in one order for saving and loading.
  void SerializeState(StateSerializer& state);

  MachineProfile profile_;
  // Tells this machine's checkpoints from another's: their bytes hold pointers into its objects.
  std::uint64_t serial_;
  Picoseconds now_ps_ = 0;
  Picoseconds next_due_ps_ = 0;
  // The last port read, while its device vouches for the value (see PortDevice): replaced by
  // every read, ended by every write, and good only before next_due_ps_.
  struct SteadyRead {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    Picoseconds until_ps = 0;
  };
  SteadyRead steady_read_;
  bool stop_requested_ = false;
  std::string stop_reason_;
  bool running_ = false;
  bool logging_ = false;

  Memory memory_{now_ps_};
  PortBus ports_;
  InterruptController interrupts_{memory_};
  IntervalTimer timer_{interrupts_};
  KeyboardController keyboard_{interrupts_, now_ps_};

  struct Timed {
    TimedDevice* device;
    Picoseconds due_ps;
  };
  std::vector<Timed> timed_;
  std::vector<std::unique_ptr<Component>> components_;
  Display* display_ = nullptr;
  OperatingSystem* operating_system_ = nullptr;
  MachineObserver* observer_ = nullptr;
};

namespace detail {
inline Machine* current_machine = nullptr;  // set only through CurrentMachineScope
}  // namespace detail

// The machine the program's code talks to; set by a host for the duration of a run. Inline, for
// every port access and memory store of the program goes through it.
inline Machine& CurrentMachine() {
  return *detail::current_machine;
}

class CurrentMachineScope {
 public:
  explicit CurrentMachineScope(Machine& machine);
  ~CurrentMachineScope();
  CurrentMachineScope(const CurrentMachineScope&) = delete;
  CurrentMachineScope& operator=(const CurrentMachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
