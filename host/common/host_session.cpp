// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's plumbing shared by the hosts: its run on the program's fiber, stops, keys and
// frames.
#include "host/common/host_session.h"

#include <algorithm>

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
  fiber_.reset();
  machine_ = pc::BuildMachine(profile);
  scripted_keys_.clear();
  scripted_host_keys_.clear();
  scripted_text_.clear();
  for (ScriptedKey& key : scripted_keys) {
    scripted_text_.push_back(key.at.label + ":" + key.name);
    (key.action == ScriptedKey::Action::kTap ? scripted_keys_ : scripted_host_keys_)
        .push_back(std::move(key));
  }
  std::stable_sort(
      scripted_host_keys_.begin(), scripted_host_keys_.end(),
      [](const ScriptedKey& a, const ScriptedKey& b) { return a.at.time_ps < b.at.time_ps; });
  stop_requested_ = false;
  stop_signal_ = 0;
  frames_seen_ = 0;
  samples_seen_ = 0;
  held_keys_.clear();
  ResetRun();
  machine_->set_observer(this);
  machine_->AddTimedDevice(this);
  // The run's parts are learnt from the machine's log of the program's calls.
  if (timeline_) machine_->set_logging(true);
  for (const ScriptedKey& key : scripted_keys_) {
    if (key.at.kind == Moment::Kind::kTime) ScheduleScriptedKey(key, key.at.time_ps);
    if (key.at.kind == Moment::Kind::kFrame && key.at.frame == 0) ScheduleScriptedKey(key, 0);
  }
  return *machine_;
}

void HostSession::FiberBody(void* context) {
  auto& session = *static_cast<HostSession*>(context);
  session.result_ = session.machine_->Run(session.entry_);
}

void HostSession::Begin(pc::Machine::ProgramEntry entry) {
  entry_ = entry;
  result_ = {};
  finished_ = false;
  fiber_ = std::make_unique<ProgramFiber>(&FiberBody, this, kFiberStackSize);
}

pc::RunResult HostSession::Run(pc::Machine::ProgramEntry entry) {
#ifdef __EMSCRIPTEN__
  // A fiber's turn in WebAssembly unwinds the page's whole stack, main's too: a page that runs
  // without the timeline keeps the run on its own stack; one with it takes turns with Resume.
  if (!timeline_) {
    entry_ = entry;
    FiberBody(this);
    finished_ = true;
    return result_;
  }
#endif
  Begin(entry);
  while (!Resume()) {
  }
  return result_;
}

bool HostSession::Resume() {
  if (!fiber_) return true;  // nothing begun
  for (;;) {
    if (pending_move_) {
      const Move move = *pending_move_;
      pending_move_.reset();
      CarryOutMove(move);
    }
    if (finished_) return true;
    turn_ = Turn::kNone;
    if (fiber_->Resume()) {
      finished_ = true;
      if (!pending_move_) return true;
      continue;
    }
    if (turn_ == Turn::kCheckpoint) TakeCheckpoint();
    if (turn_ == Turn::kHost) return false;
  }
}

void HostSession::YieldFor(Turn turn) {
  turn_ = turn;
  fiber_->Yield();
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
  if (timeline_) NoteFrame(frame);
  if (!seeking_) HandleFrame(frame, changed);
}

void HostSession::OnSamples(std::span<const std::int16_t> samples) {
  CheckStopSignal();
  samples_seen_ += samples.size();
  if (!seeking_) HandleSamples(samples);
}

void HostSession::OnLog(std::string_view line) {
  // With the timeline on, the session turned the log on for itself.
  if (timeline_) {
    TakePartFromLog(line);
  } else {
    HandleLog(line);
  }
}

pc::Picoseconds HostSession::RunUntil(pc::Picoseconds now_ps) {
  CheckStopSignal();
  ApplyDueKeys(now_ps);
  if (!seeking_) host_due_ps_ = Step(now_ps);
  TakeTurns(now_ps);
  return NextDue(now_ps);
}

void HostSession::Key(int usage, bool pressed, bool repeat) {
  if (!machine_) return;
  // At the next whole millisecond after now, which the session's step reaches before a
  // checkpoint of that moment is taken.
  const pc::Picoseconds due_ps = NextKeyMoment();
  waiting_keys_.push_back({due_ps, usage, pressed, repeat});
  WakeAt(due_ps);
}

pc::Picoseconds HostSession::NextKeyMoment() const {
  return (machine_->now_ps() / kKeyGrain + 1) * kKeyGrain;
}

bool HostSession::ApplyKey(int usage, bool pressed, bool repeat) {
  // A repeated press is the keyboard's typematic repeat: the make code again. Pause has none.
  if (pressed && repeat && usage == kPauseUsage) return false;
  if (!pressed && held_keys_.count(usage) == 0) return false;
  SendKey(usage, pressed);
  return true;
}

void HostSession::ApplyDueKeys(pc::Picoseconds now_ps) {
  while (scripted_host_next_ < scripted_host_keys_.size() &&
         scripted_host_keys_[scripted_host_next_].at.time_ps <= now_ps) {
    const ScriptedKey& key = scripted_host_keys_[scripted_host_next_++];
    ApplyKey(key.usage, key.action == ScriptedKey::Action::kDown, false);
  }
  while (replay_from_ < key_log_.size() && key_log_[replay_from_].time_ps <= now_ps) {
    const LoggedKey& key = key_log_[replay_from_++];
    ApplyKey(key.usage, key.pressed, key.repeat);
  }
  // The host's keys wait while a move runs the machine to its moment, and go on from there.
  if (seeking_) return;
  std::size_t kept = 0;
  for (const LoggedKey& key : waiting_keys_) {
    if (key.time_ps > now_ps) {
      waiting_keys_[kept++] = key;
    } else if (ApplyKey(key.usage, key.pressed, key.repeat)) {
      key_log_.push_back({now_ps, key.usage, key.pressed, key.repeat});
      replay_from_ = key_log_.size();
      // Checkpoints and parts from a run ahead without this key (before a seek back) are not
      // this run's.
      if (timeline_) ForgetRunFrom(now_ps);
    }
  }
  waiting_keys_.resize(kept);
}

void HostSession::ReleaseHeldKeys() {
  // Down as the machine will know it once the keys still waiting have reached it.
  std::set<int> held = held_keys_;
  for (const LoggedKey& key : waiting_keys_) {
    if (key.pressed) {
      held.insert(key.usage);
    } else {
      held.erase(key.usage);
    }
  }
  for (const int usage : held) Key(usage, false, false);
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
