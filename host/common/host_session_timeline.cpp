// SPDX-License-Identifier: GPL-2.0-or-later
// Moving through a run: the session's turns off the fiber (checkpoints and moves), checkpoints
// of the machine, the program's globals, the fiber and the session, seeks, frame steps and
// rewind, the run's parts as learnt from the machine's log, and the moment as text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/common/host_session.h"
#include "host/common/key_table.h"
#include "host/common/moments.h"

namespace host {
namespace {

// A seek starts from a checkpoint at least this much before its moment, so that a frame
// finishes on the way (the program's modes show one every 14 ms or so).
constexpr pc::Picoseconds kFrameMargin = pc::Milliseconds(50);
// Enough frame times for a step back over any checkpoint's interval played since.
constexpr std::size_t kFrameTimesKept = 8192;

// Where the parts of a checkpoint lie in its bytes; at its end, so that the machine's part
// starts at the first byte, on a page, as its own page boundaries assume.
struct CheckpointLayout {
  std::uint64_t machine_size = 0;
  std::uint64_t globals_at = 0;
  std::uint64_t fiber_at = 0;
  std::uint64_t fiber_size = 0;
  std::uint64_t session_at = 0;
};

void PadToPage(std::vector<std::uint8_t>& bytes) {
  bytes.resize((bytes.size() + pc::kStatePageSize - 1) / pc::kStatePageSize * pc::kStatePageSize);
}

template <class T>
void Append(std::vector<std::uint8_t>& bytes, const T& value) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(&value);
  bytes.insert(bytes.end(), data, data + sizeof value);
}

// The four hex digits after `prefix` in a log line, if it has them.
std::optional<unsigned> HexAfter(std::string_view line, std::string_view prefix) {
  const std::size_t at = line.find(prefix);
  if (at == std::string_view::npos || at + prefix.size() + 4 > line.size()) return std::nullopt;
  unsigned value = 0;
  for (const char digit : line.substr(at + prefix.size(), 4)) {
    const char* digits = "0123456789ABCDEF";
    const char* found = std::strchr(digits, digit);
    if (found == nullptr || digit == '\0') return std::nullopt;
    value = value * 16 + static_cast<unsigned>(found - digits);
  }
  return value;
}

}  // namespace

const char* RunPartName(RunPart part) {
  switch (part) {
    case RunPart::kCredit:
      return "credit";
    case RunPart::kIntro:
      return "intro";
    case RunPart::kNfo:
      return "nfo";
    case RunPart::kGreetings:
      return "greetings";
    case RunPart::kEnd:
      return "end";
  }
  return "";
}

void HostSession::EnableTimeline(std::vector<std::span<std::byte>> program_globals) {
  timeline_ = true;
  program_globals_ = std::move(program_globals);
}

void HostSession::ResetRun() {
  store_ = CheckpointStore{};
  waiting_keys_.clear();
  key_log_.clear();
  replay_from_ = 0;
  scripted_host_next_ = 0;
  pending_move_.reset();
  move_.reset();
  seeking_ = false;
  furthest_ps_ = 0;
  frame_times_.clear();
  frames_since_restore_ = 0;
  rewind_pictures_.clear();
  parts_ = {{RunPart::kCredit, 0}};
  intro_end_ps_.reset();
  character_set_after_intro_ = false;
  turn_requested_ = false;
  host_due_ps_ = 0;
  finished_ = false;
}

// --- The turns ---

void HostSession::TakeTurns(pc::Picoseconds now_ps) {
  // A machine run outside the fiber (a test's) has no turns to give.
  if (!fiber_ || !fiber_->inside()) return;
  for (;;) {
    furthest_ps_ = std::max(furthest_ps_, now_ps);
    if (timeline_ && now_ps % kCheckpointGrain == 0 && store_.Wants(now_ps)) {
      YieldFor(Turn::kCheckpoint);
      continue;
    }
    if (pending_move_) {
      YieldFor(Turn::kMove);
      continue;
    }
    if (seeking_ && move_ && move_->kind != Move::Kind::kNextFrame && now_ps >= move_->time_ps) {
      FinishMove();
      if (!seeking_ && !pending_move_) host_due_ps_ = Step(now_ps);
      continue;
    }
    if (turn_requested_) {
      turn_requested_ = false;
      YieldFor(Turn::kHost);
      continue;
    }
    return;
  }
}

pc::Picoseconds HostSession::NextDue(pc::Picoseconds now_ps) const {
  pc::Picoseconds next_ps = seeking_ ? pc::kNever : host_due_ps_;
  if (timeline_) next_ps = std::min(next_ps, (now_ps / kCheckpointGrain + 1) * kCheckpointGrain);
  if (seeking_ && move_ && move_->kind != Move::Kind::kNextFrame && move_->time_ps > now_ps)
    next_ps = std::min(next_ps, move_->time_ps);
  if (scripted_host_next_ < scripted_host_keys_.size())
    next_ps = std::min(next_ps, scripted_host_keys_[scripted_host_next_].at.time_ps);
  if (replay_from_ < key_log_.size()) next_ps = std::min(next_ps, key_log_[replay_from_].time_ps);
  if (!seeking_) {
    for (const LoggedKey& key : waiting_keys_) next_ps = std::min(next_ps, key.time_ps);
  }
  return next_ps;
}

// --- Checkpoints ---

void HostSession::TakeCheckpoint() {
  const pc::Picoseconds now_ps = machine_->now_ps();
  CheckpointLayout layout;
  machine_->SaveState(scratch_);
  layout.machine_size = scratch_.size();
  PadToPage(scratch_);
  layout.globals_at = scratch_.size();
  for (const std::span<std::byte> block : program_globals_) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    scratch_.insert(scratch_.end(), bytes, bytes + block.size());
  }
  PadToPage(scratch_);
  layout.fiber_at = scratch_.size();
  fiber_->SaveSuspended(scratch_);
  layout.fiber_size = scratch_.size() - layout.fiber_at;
  PadToPage(scratch_);
  layout.session_at = scratch_.size();
  SessionState state;
  state.frames_seen = frames_seen_;
  state.samples_seen = samples_seen_;
  for (const int usage : held_keys_) {
    if (usage >= 0 && usage < 256)
      state.held_key_bits[usage / 64] |= std::uint64_t{1} << (usage % 64);
  }
  Append(scratch_, state);
  Append(scratch_, layout);
  store_.Add(now_ps, scratch_);
}

void HostSession::RestoreCheckpoint(std::size_t index) {
  store_.CopyOut(index, scratch_);
  CheckpointLayout layout;
  std::memcpy(&layout, scratch_.data() + scratch_.size() - sizeof layout, sizeof layout);
  machine_->LoadState(std::span(scratch_).first(layout.machine_size));
  std::size_t at = layout.globals_at;
  for (const std::span<std::byte> block : program_globals_) {
    std::memcpy(block.data(), scratch_.data() + at, block.size());
    at += block.size();
  }
  fiber_->RestoreSuspended(std::span(scratch_).subspan(layout.fiber_at, layout.fiber_size));
  SessionState state;
  std::memcpy(&state, scratch_.data() + layout.session_at, sizeof state);
  frames_seen_ = state.frames_seen;
  samples_seen_ = state.samples_seen;
  held_keys_.clear();
  for (int usage = 0; usage < 256; ++usage) {
    if ((state.held_key_bits[usage / 64] >> (usage % 64) & 1) != 0) held_keys_.insert(usage);
  }
  // The fiber stands inside the machine's run again, whose scope made this machine the
  // program's; a run that had ended had put the one before it back.
  pc::detail::current_machine = machine_.get();

  const pc::Picoseconds restored_ps = store_.time(index);
  // The frame the machine kept is of the moment left, not of this one: the first frame after
  // the restore is drawn whole.
  picture_ = PendingPicture{};
  frame_times_.clear();
  frames_since_restore_ = 0;
  restored_ps_ = restored_ps;
  replay_from_ =
      static_cast<std::size_t>(std::upper_bound(key_log_.begin(), key_log_.end(), restored_ps,
                                                [](pc::Picoseconds time, const LoggedKey& key) {
                                                  return time < key.time_ps;
                                                }) -
                               key_log_.begin());
  scripted_host_next_ = static_cast<std::size_t>(
      std::upper_bound(
          scripted_host_keys_.begin(), scripted_host_keys_.end(), restored_ps,
          [](pc::Picoseconds time, const ScriptedKey& key) { return time < key.at.time_ps; }) -
      scripted_host_keys_.begin());
  finished_ = false;
}

// --- Moves ---

void HostSession::Seek(pc::Picoseconds time_ps) {
  RequestMove({Move::Kind::kSeek, std::max<pc::Picoseconds>(time_ps, 0)});
}

void HostSession::StepFrame(bool forward) {
  RequestMove({forward ? Move::Kind::kNextFrame : Move::Kind::kPreviousFrame, 0});
}

void HostSession::Rewind(pc::Picoseconds before_ps, pc::Picoseconds spacing_ps) {
  Move move{Move::Kind::kRewind, std::max<pc::Picoseconds>(before_ps - 1, 0)};
  move.spacing_ps = spacing_ps;
  RequestMove(move);
}

void HostSession::RequestMove(const Move& move) {
  if (!timeline_ || !machine_) return;
  pending_move_ = move;
  // Asked for within the machine's run (a frame's hook): the session's next step carries it out.
  if (fiber_ && fiber_->inside()) WakeAt(machine_->now_ps());
}

void HostSession::CarryOutMove(Move move) {
  if (!fiber_) return;
  if (store_.empty()) {
    // Before the run's first step (a moment opened cold): there is only the way on.
    move.time_ps = std::max(move.time_ps, machine_->now_ps());
    if (move.kind == Move::Kind::kPreviousFrame || move.kind == Move::Kind::kRewind)
      move.kind = Move::Kind::kSeek;
    move_ = move;
    seeking_ = true;
    return;
  }
  const pc::Picoseconds now_ps = machine_->now_ps();
  const pc::Frame* newest = newest_frame();
  if (move.kind != Move::Kind::kRewind) rewind_pictures_.clear();
  if (move.kind == Move::Kind::kNextFrame) {
    move_ = move;
    seeking_ = true;
    if (finished_) FinishMove();  // no frame comes after the end
    return;
  }
  if (move.kind == Move::Kind::kPreviousFrame) {
    const pc::Picoseconds shown_ps = newest != nullptr ? newest->time_ps : now_ps;
    const auto before = std::lower_bound(frame_times_.begin(), frame_times_.end(), shown_ps);
    if (before != frame_times_.begin()) {
      move = {Move::Kind::kSeek, *(before - 1)};
    } else if (newest == nullptr || shown_ps == 0) {
      move_ = move;
      seeking_ = true;
      FinishMove();
      return;
    } else {
      // Its time is not known here: found by a seek to just before the frame shown, then gone to.
      move.time_ps = shown_ps - 1;
    }
  }
  pc::Picoseconds restore_limit_ps = move.time_ps - kFrameMargin;
  if (move.kind == Move::Kind::kRewind) {
    rewind_pictures_.clear();
    move.from_ps = std::max<pc::Picoseconds>(move.time_ps + 1 - kRewindStretch, 0);
    restore_limit_ps = move.from_ps;
  }
  if (move.restore_before_ps >= 0)
    restore_limit_ps = std::min(restore_limit_ps, move.restore_before_ps - 1);

  if (move.time_ps < now_ps) Branch(move.time_ps);
  std::optional<std::size_t> checkpoint = store_.LatestAtOrBefore(restore_limit_ps);
  if (!checkpoint) checkpoint = 0;
  const bool ahead = store_.time(*checkpoint) > now_ps;
  if (move.time_ps < now_ps || move.kind == Move::Kind::kRewind || ahead) {
    RestoreCheckpoint(*checkpoint);
  } else if (finished_) {
    // Past the end of a run that has ended: it stays at its end.
    move_ = move;
    seeking_ = true;
    FinishMove();
    return;
  }
  move_ = move;
  seeking_ = true;
}

void HostSession::Branch(pc::Picoseconds time_ps) {
  const auto dropped =
      std::find_if(key_log_.begin(), key_log_.end(),
                   [time_ps](const LoggedKey& key) { return key.time_ps > time_ps; });
  if (dropped == key_log_.end()) return;
  // What the run made up to the first key dropped stays true on the new branch; nothing after.
  const pc::Picoseconds dropped_ps = dropped->time_ps;
  key_log_.erase(dropped, key_log_.end());
  ForgetRunFrom(dropped_ps);
}

void HostSession::ForgetRunFrom(pc::Picoseconds time_ps) {
  // A checkpoint at that moment was taken after the keys of the run it came from; a part that
  // began then began before any key of that moment could have reached the program.
  store_.DropAfter(time_ps - 1);
  std::erase_if(parts_, [time_ps](const RunPartStart& part) {
    return part.part != RunPart::kCredit && part.start_ps > time_ps;
  });
  if (intro_end_ps_ && *intro_end_ps_ >= time_ps) intro_end_ps_.reset();
  furthest_ps_ = std::min(furthest_ps_, time_ps);
}

void HostSession::FinishMove() {
  if (move_ && move_->kind == Move::Kind::kPreviousFrame) {
    // The first half of a step back: the frame before is now the newest; go to its time.
    const pc::Picoseconds frame_ps = newest_frame() != nullptr ? newest_frame()->time_ps : 0;
    move_.reset();
    pending_move_ = Move{Move::Kind::kSeek, frame_ps};
    return;
  }
  if (move_ && move_->kind == Move::Kind::kSeek && frames_since_restore_ == 0 && restored_ps_ > 0 &&
      newest_frame() == nullptr) {
    // No frame finished since the checkpoint: again, from the one before it.
    Move again = *move_;
    again.restore_before_ps = restored_ps_;
    move_.reset();
    pending_move_ = again;
    return;
  }
  if (move_ && move_->kind == Move::Kind::kRewind)
    std::reverse(rewind_pictures_.begin(), rewind_pictures_.end());
  move_.reset();
  seeking_ = false;
  // Keys the host sent during the move reach the machine from its moment on.
  const pc::Picoseconds key_due_ps = NextKeyMoment();
  for (LoggedKey& key : waiting_keys_) key.time_ps = key_due_ps;
  picture_.MarkChanged();
  HandleSeekDone();
}

void HostSession::NoteFrame(const pc::Frame& frame) {
  ++frames_since_restore_;
  if (frame_times_.empty() || frame.time_ps > frame_times_.back()) {
    if (frame_times_.size() == kFrameTimesKept)
      frame_times_.erase(frame_times_.begin(), frame_times_.begin() + kFrameTimesKept / 2);
    frame_times_.push_back(frame.time_ps);
  }
  if (!seeking_ || !move_) return;
  if (move_->kind == Move::Kind::kNextFrame) {
    move_->kind = Move::Kind::kSeek;
    move_->time_ps = frame.time_ps;
    WakeAt(frame.time_ps);
  } else if (move_->kind == Move::Kind::kRewind && frame.time_ps <= move_->time_ps) {
    // The first frame of each spacing of machine time counted from 0, of the spacings that lie
    // wholly after the stretch's start: so that stretch after stretch the pictures keep one
    // steady rate.
    const pc::Picoseconds spacing_ps = std::max<pc::Picoseconds>(move_->spacing_ps, 1);
    const pc::Picoseconds cell = frame.time_ps / spacing_ps;
    if (cell * spacing_ps >= move_->from_ps &&
        (rewind_pictures_.empty() || rewind_pictures_.back().time_ps / spacing_ps != cell))
      rewind_pictures_.push_back(frame);
  }
}

// --- The run's parts ---

void HostSession::NotePart(RunPart part, pc::Picoseconds start_ps) {
  if (part <= parts_.back().part) return;
  parts_.push_back({part, start_ps});
}

void HostSession::TakePartFromLog(std::string_view line) {
  const pc::Picoseconds now_ps = machine_->now_ps();
  // Only new ground tells: a stretch run again after a seek back repeats what is known, and
  // read as new it would look like parts out of their order.
  if (now_ps <= furthest_ps_) return;
  const RunPart last = parts_.back().part;
  const std::optional<unsigned> dos = HexAfter(line, "int 21h AX=");
  if (character_set_after_intro_) {
    // The character set comes before the NFO's file is opened, and before the greetings: the
    // call after it tells which.
    character_set_after_intro_ = false;
    if (last == RunPart::kIntro && intro_end_ps_ && !(dos && (*dos >> 8) == 0x3D))
      NotePart(RunPart::kGreetings, *intro_end_ps_);
  }
  if (const auto video = HexAfter(line, "int 10h AX=")) {
    const bool mode_set = (*video >> 8) == 0x00;
    const unsigned mode = *video & 0x7F;
    if (last == RunPart::kCredit && mode_set && mode == 0x13) {
      NotePart(RunPart::kIntro, now_ps);
    } else if (last == RunPart::kIntro && mode_set && mode == 0x03 && !intro_end_ps_) {
      intro_end_ps_ = now_ps;
    } else if (last == RunPart::kIntro && intro_end_ps_ && *video == 0x1110) {
      // A character set loaded after the intro: the greetings, which began as the intro ended,
      // unless the NFO's file is opened next.
      character_set_after_intro_ = true;
    } else if (last == RunPart::kNfo && mode_set && mode == 0x03) {
      NotePart(RunPart::kGreetings, now_ps);
    }
  } else if (dos) {
    if (last == RunPart::kIntro && intro_end_ps_ && (*dos >> 8) == 0x3D)
      NotePart(RunPart::kNfo, now_ps);
  } else if (line.find(" exit ") != std::string_view::npos) {
    NotePart(RunPart::kEnd, now_ps);
  }
}

// --- The moment as text ---

std::string HostSession::MomentKeys() const {
  std::string script;
  const auto add = [&script](const std::string& item) {
    if (!script.empty()) script += ',';
    script += item;
  };
  for (const std::string& item : scripted_text_) add(item);
  for (const LoggedKey& key : key_log_) {
    if (key.time_ps > now_ps()) break;
    const char* name = UsageName(key.usage);
    if (name == nullptr) continue;
    add(FormatSeconds(key.time_ps) + ":" + (key.pressed ? "+" : "-") + name);
  }
  return script;
}

std::string HostSession::MomentTime() const {
  return FormatSeconds(now_ps());
}

}  // namespace host
