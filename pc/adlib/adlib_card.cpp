// SPDX-License-Identifier: GPL-2.0-or-later
// Port decoding and sample production of the AdLib card.
#include "pc/adlib/adlib_card.h"

#include <algorithm>
#include <span>

#include "pc/adlib/nuked_opl_core.h"
#include "pc/adlib/opl_timing.h"
#include "pc/core/machine.h"
#include "pc/core/machine_state.h"

namespace pc {

// Joins the sound chip's core and timers to the machine's ports and clock. A write to the base
// port selects a register, and a write to the next one goes to the timers or the core. Both
// RunUntil and core writes first bring the samples up to the current time, with samples_produced_
// recording how far the output has come.
AdlibCard::AdlibCard(Machine& machine) : AdlibCard(machine, std::make_unique<NukedOplCore>()) {}

AdlibCard::AdlibCard(Machine& machine, std::unique_ptr<OplCore> core)
    : machine_(machine), core_(std::move(core)), block_(kBlockSamples) {
  core_->Reset();
  machine_.ports().Claim(kBasePort, kBasePort + 1, this);
  machine_.AddTimedDevice(this);
}

AdlibCard::~AdlibCard() = default;

void AdlibCard::SerializeState(StateSerializer& state) {
  state(timers_);
  state(selected_index_);
  state(samples_produced_);
  core_->SerializeState(state);
}

std::uint8_t AdlibCard::ReadPort(std::uint16_t port) {
  if (port == kBasePort) return timers_.ReadStatus(machine_.now_ps());
  return 0xFF;
}

std::uint8_t AdlibCard::ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) {
  const std::uint8_t value = ReadPort(port);
  // Only the status port can change with time; any other port reads as a constant, hence kNever.
  steady_until_ps = port == kBasePort ? timers_.StatusSteadyUntil() : kNever;
  return value;
}

void AdlibCard::WritePort(std::uint16_t port, std::uint8_t value) {
  if (port == kBasePort) {
    selected_index_ = value;
  } else {
    WriteData(value);
  }
}

void AdlibCard::WriteData(std::uint8_t value) {
  const Picoseconds now_ps = machine_.now_ps();
  if (OplTimers::IsTimerRegister(selected_index_)) {
    timers_.WriteRegister(selected_index_, value, now_ps);
    return;
  }
  // The core applies a write from its next sample on, so samples still due must be generated with
  // the old register values. Timer registers return earlier because they never reach the core.
  ProduceSamplesBefore(now_ps);
  core_->WriteRegister(selected_index_, value);
}

Picoseconds AdlibCard::RunUntil(Picoseconds now_ps) {
  ProduceSamplesBefore(now_ps);
  // With 1000 samples produced, the next call is asked for at the time of sample 1256.
  return OplSampleTime(samples_produced_ + kBlockSamples);
}

// A backlog goes out in blocks: 600 due samples become 256, 256 and 88. The core runs even without
// an observer, keeping its state in step with the clock. Each block reuses the same buffer, so an
// observer must copy whatever it wants to keep.
void AdlibCard::ProduceSamplesBefore(Picoseconds time_ps) {
  std::int64_t due = OplSamplesBefore(time_ps) - samples_produced_;
  while (due > 0) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(due, kBlockSamples));
    const std::span<std::int16_t> samples(block_.data(), count);
    core_->Generate(samples);
    samples_produced_ += static_cast<std::int64_t>(count);
    due -= static_cast<std::int64_t>(count);
    if (MachineObserver* observer = machine_.observer()) observer->OnSamples(samples);
  }
}

}  // namespace pc
