// SPDX-License-Identifier: GPL-2.0-or-later
// What every host does with the machine: builds and runs it, ends it on request, sends scripted
// and held keys, keeps the newest frame with its changed rows and saves it as a screenshot. A
// host derives from it and adds only its transport, in the hooks below.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/pending_picture.h"
#include "pc/core/machine.h"
#include "pc/core/observer.h"
#include "pc/core/profile.h"

namespace host {

class HostSession : public pc::MachineObserver, public pc::TimedDevice {
 public:
  HostSession();
  ~HostSession() override;

  // Builds the machine, with this session as its observer and one of its timed devices, and
  // gives the scripted keys at times and at frame 0 to its keyboard. The machine lives until the
  // next Start or the session's end, so that its last frame stays on display after the run.
  pc::Machine& Start(const pc::MachineProfile& profile,
                     std::vector<ScriptedKey> scripted_keys = {});
  // Runs the program on the started machine until it exits or is stopped.
  pc::RunResult Run(pc::Machine::ProgramEntry entry);

  // The machine, from Start on; null before.
  pc::Machine* machine() { return machine_.get(); }
  const pc::Machine* machine() const { return machine_.get(); }

  // Ends the run at the machine's next step, with `reason` as the run's message. A later
  // request changes nothing.
  void RequestStop(std::string reason);
  bool stop_requested() const { return stop_requested_; }
  // Where the session learns of a stop signal: a function that gives the signal's number, or 0
  // (host::StopSignalReceived unless told otherwise). The session asks it at each of its steps,
  // frames and blocks of sound, and stops the run when it gives one.
  void WatchStopSignal(int (*signal_received)()) { signal_received_ = signal_received; }
  // Asks it now, for a host that waits inside one of its steps.
  void CheckStopSignal();
  // The signal that stopped the run, or 0.
  int stop_signal() const { return stop_signal_; }

  // A key of the host's keyboard, by its place as a USB HID usage, went down or up at this
  // moment; `repeat` for the keyboard's typematic repeat of a held key. Sent to the machine as
  // the PC's keyboard would: Ctrl held turns Pause into Break, Pause does not repeat, and a key
  // released that the machine never saw go down is not sent.
  void Key(int usage, bool pressed, bool repeat);
  // Lets go of every key the machine knows as down (the host lost the keyboard).
  void ReleaseHeldKeys();

  // The newest frame, null before the first; it stays valid until the next one.
  const pc::Frame* newest_frame() const { return picture_.frame(); }
  // The newest frame and the rows changed since the host last showed it.
  PendingPicture& picture() { return picture_; }
  std::uint64_t frames_seen() const { return frames_seen_; }

  // Writes the newest frame as the one screenshot of every host (indexed_screenshot.h).
  bool WriteScreenshot(const std::string& path, std::string* error) const;

  void OnFrame(const pc::Frame& frame) final;
  void OnSamples(std::span<const std::int16_t> samples) final;
  void OnLog(std::string_view line) final;
  pc::Picoseconds RunUntil(pc::Picoseconds now_ps) final;

 protected:
  // The host's share of a finished frame, after the session took it; `changed` when it changed
  // anything since the host last showed the picture.
  virtual void HandleFrame(const pc::Frame& /*frame*/, bool /*changed*/) {}
  virtual void HandleSamples(std::span<const std::int16_t> /*samples*/) {}
  virtual void HandleLog(std::string_view /*line*/) {}
  // The host's round as a timed device (the machine runs it first at time 0); returns when it
  // is next due.
  virtual pc::Picoseconds Step(pc::Picoseconds now_ps) = 0;

 private:
  void ScheduleScriptedKey(const ScriptedKey& key, pc::Picoseconds at_ps);
  void SendKey(int usage, bool pressed);

  std::unique_ptr<pc::Machine> machine_;
  std::vector<ScriptedKey> scripted_keys_;
  bool stop_requested_ = false;
  int (*signal_received_)() = nullptr;
  int stop_signal_ = 0;
  PendingPicture picture_;
  std::uint64_t frames_seen_ = 0;
  std::set<int> held_keys_;  // down as far as the machine knows, by usage
};

}  // namespace host
