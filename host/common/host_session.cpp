// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's plumbing shared by the hosts: its run, stops, keys and frames.
#include "host/common/host_session.h"

#include "host/common/indexed_screenshot.h"
#include "host/common/key_table.h"
#include "host/common/stop_signals.h"
#include "pc/build_machine.h"

namespace host {

HostSession::HostSession() : signal_received_(&StopSignalReceived) {}
HostSession::~HostSession() = default;

pc::Machine& HostSession::Start(const pc::MachineProfile& profile,
                                std::vector<ScriptedKey> scripted_keys) {
  picture_ = PendingPicture{};  // the old machine's frames go with it
  machine_ = pc::BuildMachine(profile);
  scripted_keys_ = std::move(scripted_keys);
  stop_requested_ = false;
  stop_signal_ = 0;
  frames_seen_ = 0;
  held_keys_.clear();
  machine_->set_observer(this);
  machine_->AddTimedDevice(this);
  for (const ScriptedKey& key : scripted_keys_) {
    if (key.at.kind == Moment::Kind::kTime) ScheduleScriptedKey(key, key.at.time_ps);
    if (key.at.kind == Moment::Kind::kFrame && key.at.frame == 0) ScheduleScriptedKey(key, 0);
  }
  return *machine_;
}

pc::RunResult HostSession::Run(pc::Machine::ProgramEntry entry) {
  return machine_->Run(entry);
}

void HostSession::RequestStop(std::string reason) {
  if (stop_requested_ || !machine_) return;
  stop_requested_ = true;
  machine_->RequestStop(std::move(reason));
}

void HostSession::CheckStopSignal() {
  if (stop_signal_ != 0 || signal_received_ == nullptr) return;
  const int signal_number = signal_received_();
  if (signal_number == 0) return;
  stop_signal_ = signal_number;
  RequestStop("signal " + std::to_string(stop_signal_));
}

void HostSession::ScheduleScriptedKey(const ScriptedKey& key, pc::Picoseconds at_ps) {
  machine_->keyboard().Schedule(at_ps, key.press);
  machine_->keyboard().Schedule(at_ps + kKeyHoldTime, key.release);
}

void HostSession::OnFrame(const pc::Frame& frame) {
  CheckStopSignal();
  ++frames_seen_;
  for (const ScriptedKey& key : scripted_keys_) {
    // A key at frame n goes in as frame n begins, that is as frame n - 1 ends.
    if (key.at.kind == Moment::Kind::kFrame && key.at.frame == frame.number + 1)
      ScheduleScriptedKey(key, frame.time_ps);
  }
  const bool changed = picture_.Take(frame);
  HandleFrame(frame, changed);
}

void HostSession::OnSamples(std::span<const std::int16_t> samples) {
  CheckStopSignal();
  HandleSamples(samples);
}

void HostSession::OnLog(std::string_view line) {
  HandleLog(line);
}

pc::Picoseconds HostSession::RunUntil(pc::Picoseconds now_ps) {
  CheckStopSignal();
  return Step(now_ps);
}

void HostSession::Key(int usage, bool pressed, bool repeat) {
  // A repeated press is the keyboard's typematic repeat: the make code again. Pause has none.
  if (pressed && repeat && usage == kPauseUsage) return;
  if (!pressed && held_keys_.count(usage) == 0) return;
  SendKey(usage, pressed);
}

void HostSession::ReleaseHeldKeys() {
  const std::set<int> held = held_keys_;
  for (const int usage : held) SendKey(usage, false);
}

void HostSession::SendKey(int usage, bool pressed) {
  const bool ctrl_held =
      held_keys_.count(kLeftCtrlUsage) != 0 || held_keys_.count(kRightCtrlUsage) != 0;
  const std::vector<std::uint8_t> codes = ScanCodesForUsage(usage, pressed, ctrl_held);
  if (pressed) {
    held_keys_.insert(usage);
  } else {
    held_keys_.erase(usage);
  }
  if (!codes.empty() && machine_) machine_->keyboard().Schedule(machine_->now_ps(), codes);
}

bool HostSession::WriteScreenshot(const std::string& path, std::string* error) const {
  if (newest_frame() == nullptr) {
    *error = "there is no picture yet";
    return false;
  }
  return WriteIndexedScreenshot(*newest_frame(), path, error);
}

}  // namespace host
