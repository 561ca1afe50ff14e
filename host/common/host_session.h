// SPDX-License-Identifier: GPL-2.0-or-later
// What every host does with the machine: builds and runs it, ends it on request, sends scripted
// and held keys, keeps the newest frame with its changed rows and saves it as a screenshot; and,
// with the timeline on, lets the viewer move through the run: seek, frame steps, rewind, with the
// keys logged so that the moment can leave the process as a key script and a time. A host
// derives from it and adds only its transport, in the hooks below.
//
//   host_session.cpp           running on the fiber, stops, keys, frames, screenshots
//   host_session_timeline.cpp  checkpoints, seeks, frame steps, rewind, the run's parts, moments
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/checkpoint_store.h"
#include "host/common/key_script.h"
#include "host/common/pending_picture.h"
#include "host/common/program_fiber.h"
#include "pc/core/machine.h"
#include "pc/core/observer.h"
#include "pc/core/profile.h"

namespace host {

// The parts of the program's run, in their order; a run reaches some of them.
enum class RunPart { kCredit, kIntro, kNfo, kGreetings, kEnd };
// "credit", "intro", "nfo", "greetings", "end".
const char* RunPartName(RunPart part);
struct RunPartStart {
  RunPart part = RunPart::kCredit;
  pc::Picoseconds start_ps = 0;
  bool operator==(const RunPartStart&) const = default;
};

// A key of the host's keyboard as it reached the machine.
struct LoggedKey {
  pc::Picoseconds time_ps = 0;
  int usage = 0;
  bool pressed = false;
  bool repeat = false;
  bool operator==(const LoggedKey&) const = default;
};

class HostSession : public pc::MachineObserver, public pc::TimedDevice {
 public:
  // The program's fiber's stack: the program's frames and the machine's under them.
  static constexpr std::size_t kFiberStackSize = 4u << 20;
  // Keys of the host reach the machine at whole milliseconds, so that a logged moment is exact
  // in seconds with three decimals.
  static constexpr pc::Picoseconds kKeyGrain = pc::Milliseconds(1);
  // Checkpoints fall on whole seconds (further apart once the store has thinned them).
  static constexpr pc::Picoseconds kCheckpointGrain = pc::kPicosecondsPerSecond;

  HostSession();
  ~HostSession() override;

  // --- Running ---

  // Lets the viewer move through the runs that follow: checkpoints are taken as the machine runs,
  // of the machine, of the fiber and of `program_globals` (the program's ProgramStateBlocks()).
  // Off unless asked for (the recorder never moves). Before Start.
  void EnableTimeline(std::vector<std::span<std::byte>> program_globals);
  bool timeline_enabled() const { return timeline_; }

  // Builds the machine, with this session as its observer and one of its timed devices, and
  // gives the scripted keys at times and at frame 0 to its keyboard; keys of the host in the
  // script (AT:+NAME, AT:-NAME) go in through Key at their times. The machine lives until the
  // next Start or the session's end, so that its last frame stays on display after the run.
  pc::Machine& Start(const pc::MachineProfile& profile,
                     std::vector<ScriptedKey> scripted_keys = {});
  // Runs the program on the started machine, on its fiber, until it exits or is stopped,
  // carrying out the moves (Seek, StepFrame, Rewind) the host asks for on the way. (In
  // WebAssembly without the timeline, on the caller's stack: a fiber's turn there unwinds the
  // page's whole stack, so a page with the timeline takes turns through Begin and Resume.)
  pc::RunResult Run(pc::Machine::ProgramEntry entry);
  // The same for a host whose own loop must get control back between turns (the page): Begin
  // sets the run up, and each Resume runs it until the host's Step has called RequestTurn (it
  // returns false) or the run has ended (true; result() tells how). Moves asked for between
  // turns are carried out at the next Resume.
  void Begin(pc::Machine::ProgramEntry entry);
  bool Resume();
  // From Step: give the host's loop its turn once this step is done.
  void RequestTurn() { turn_requested_ = true; }
  bool finished() const { return finished_; }
  const pc::RunResult& result() const { return result_; }

  // The machine, from Start on; null before.
  pc::Machine* machine() { return machine_.get(); }
  const pc::Machine* machine() const { return machine_.get(); }
  // Where the machine stands now, in machine time.
  pc::Picoseconds now_ps() const { return machine_ ? machine_->now_ps() : 0; }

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

  // --- Keys ---

  // A key of the host's keyboard, by its place as a USB HID usage, went down or up at this
  // moment; `repeat` for the keyboard's typematic repeat of a held key. It reaches the machine
  // at the next whole millisecond of machine time (kKeyGrain), as the PC's keyboard would send
  // it: Ctrl held turns Pause into Break, Pause does not repeat, and a key released that the
  // machine never saw go down is not sent. Logged with that time (key_log()).
  void Key(int usage, bool pressed, bool repeat);
  // Lets go of every key the machine knows as down (the host lost the keyboard).
  void ReleaseHeldKeys();
  // The host's keys as they reached the machine, in time order, up to where the run stands.
  const std::vector<LoggedKey>& key_log() const { return key_log_; }

  // --- Moving through the run (timeline on) ---
  // Each move may be asked for from Start on (before Run or Begin: the run opens at that
  // moment), from Step or between turns; it is carried out once the step is done (or at the
  // next Resume). Moving back to T is a new branch: the host's keys logged after
  // T are dropped, those before T stay and are replayed at their times; scripted keys always
  // stay. After a move the machine makes from T on exactly what an uninterrupted run with the
  // same keys makes.

  // Goes to machine time T: the machine stands at T with the newest frame of T shown. While the
  // machine runs there (silent, unpaced) seeking() is true and the host's Step, HandleFrame and
  // HandleSamples are not called; at T the host gets HandleSeekDone.
  void Seek(pc::Picoseconds time_ps);
  // Goes to the time of the frame after or before the newest frame.
  void StepFrame(bool forward);
  // Makes the pictures of the stretch of the run of kRewindStretch before `before_ps`, one for
  // each `spacing_ps` of machine time (the first frame of each), kept newest first in
  // rewind_pictures() (by a silent
  // run from the checkpoint before the stretch); then HandleSeekDone. The machine stands at the
  // stretch's end; a host shows the pictures last to first, asks for the stretch before the oldest,
  // and on letting go seeks to the picture it shows.
  static constexpr pc::Picoseconds kRewindStretch = pc::Milliseconds(500);
  void Rewind(pc::Picoseconds before_ps, pc::Picoseconds spacing_ps);
  const std::vector<pc::Frame>& rewind_pictures() const { return rewind_pictures_; }

  bool seeking() const { return seeking_; }
  // A move asked for and not yet done.
  bool move_pending() const { return pending_move_.has_value(); }
  // The furthest machine time the run has reached on this branch.
  pc::Picoseconds furthest_ps() const { return furthest_ps_; }
  // The parts of the run as far as it has got, each with its start.
  const std::vector<RunPartStart>& parts() const { return parts_; }
  // The moment where the run stands as text that re-creates it in any host: the key script
  // (the scripted keys, then the host's keys as AT:+NAME and AT:-NAME) and the time in seconds.
  std::string MomentKeys() const;
  std::string MomentTime() const;
  const CheckpointStore& checkpoints() const { return store_; }

  // --- Frames ---

  // The newest frame, null before the first; it stays valid until the next one.
  const pc::Frame* newest_frame() const { return picture_.frame(); }
  // The newest frame and the rows changed since the host last showed it.
  PendingPicture& picture() { return picture_; }
  std::uint64_t frames_seen() const { return frames_seen_; }
  // Samples the machine has made in the run, those of a seek's silent stretch too: the first of
  // a block handed to HandleSamples is sample samples_seen() - its size.
  std::uint64_t samples_seen() const { return samples_seen_; }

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
  // A move is done: the machine stands at its time, newest_frame() is that moment's picture
  // (picture() has every row changed). Called on the program's fiber, before the host's Step.
  virtual void HandleSeekDone() {}
  // The host's round as a timed device (the machine runs it first at time 0); returns when it
  // is next due.
  virtual pc::Picoseconds Step(pc::Picoseconds now_ps) = 0;

 private:
  // Why the fiber gave the host's side its turn.
  enum class Turn { kNone, kCheckpoint, kMove, kHost };
  struct Move {
    enum class Kind { kSeek, kNextFrame, kPreviousFrame, kRewind };
    Kind kind = Kind::kSeek;
    pc::Picoseconds time_ps = 0;             // where it goes
    pc::Picoseconds spacing_ps = 0;          // a rewind's between pictures
    pc::Picoseconds from_ps = 0;             // a rewind's first picture's earliest time
    pc::Picoseconds restore_before_ps = -1;  // a retry's: from a checkpoint before this
  };
  // What a checkpoint keeps of the session itself.
  struct SessionState {
    std::uint64_t frames_seen = 0;
    std::uint64_t samples_seen = 0;
    std::uint64_t held_key_bits[4] = {};
  };

  static void FiberBody(void* context);
  void ResetRun();
  void ScheduleScriptedKey(const ScriptedKey& key, pc::Picoseconds at_ps);
  void SendKey(int usage, bool pressed);
  // The whole millisecond after now, when a host's key sent now reaches the machine.
  pc::Picoseconds NextKeyMoment() const;
  // Sends a key as the PC's keyboard would; false when it sends nothing (see Key).
  bool ApplyKey(int usage, bool pressed, bool repeat);
  void ApplyDueKeys(pc::Picoseconds now_ps);
  pc::Picoseconds NextDue(pc::Picoseconds now_ps) const;
  // On the fiber: gives the host's side its turns (checkpoints, moves, the host's loop) until
  // none is due at `now_ps`.
  void TakeTurns(pc::Picoseconds now_ps);
  void YieldFor(Turn turn);
  void RequestMove(const Move& move);
  // Off the fiber, while it is suspended or finished.
  void TakeCheckpoint();
  void CarryOutMove(Move move);
  void RestoreCheckpoint(std::size_t index);
  void Branch(pc::Picoseconds time_ps);
  // Drops what the timeline learnt of the run from `time_ps` on: checkpoints, parts, how far.
  void ForgetRunFrom(pc::Picoseconds time_ps);
  void FinishMove();
  void NoteFrame(const pc::Frame& frame);
  void NotePart(RunPart part, pc::Picoseconds start_ps);
  void TakePartFromLog(std::string_view line);

  std::unique_ptr<pc::Machine> machine_;
  std::vector<ScriptedKey> scripted_keys_;       // taps
  std::vector<std::string> scripted_text_;       // every scripted item as typed, in order
  std::vector<ScriptedKey> scripted_host_keys_;  // AT:+NAME and AT:-NAME, by time
  std::size_t scripted_host_next_ = 0;           // the first not yet sent
  bool stop_requested_ = false;
  int (*signal_received_)() = nullptr;
  int stop_signal_ = 0;
  PendingPicture picture_;
  std::uint64_t frames_seen_ = 0;
  std::uint64_t samples_seen_ = 0;
  std::set<int> held_keys_;  // down as far as the machine knows, by usage

  // The run on its fiber.
  std::unique_ptr<ProgramFiber> fiber_;
  pc::Machine::ProgramEntry entry_ = nullptr;
  pc::RunResult result_;
  bool finished_ = false;
  bool turn_requested_ = false;
  Turn turn_ = Turn::kNone;
  pc::Picoseconds host_due_ps_ = 0;  // when the host's Step is next due

  // Keys of the host not yet sent, and those sent.
  std::vector<LoggedKey> waiting_keys_;
  std::vector<LoggedKey> key_log_;
  std::size_t replay_from_ = 0;  // the first logged key still to be replayed after a restore

  // The timeline.
  bool timeline_ = false;
  std::vector<std::span<std::byte>> program_globals_;
  CheckpointStore store_;
  std::vector<std::uint8_t> scratch_;  // a checkpoint's bytes while taken or restored
  std::optional<Move> pending_move_;
  bool seeking_ = false;
  std::optional<Move> move_;  // the move under way
  pc::Picoseconds furthest_ps_ = 0;
  std::vector<pc::Picoseconds> frame_times_;  // since the last restore, the newest kept
  std::uint64_t frames_since_restore_ = 0;
  pc::Picoseconds restored_ps_ = 0;
  std::vector<pc::Frame> rewind_pictures_;
  std::vector<RunPartStart> parts_;
  std::optional<pc::Picoseconds> intro_end_ps_;  // its mode set back to text
  bool character_set_after_intro_ = false;       // the call before was the text's character set
};

}  // namespace host
