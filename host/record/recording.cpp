// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's run: scripted input, shots, dumps, sound and log, all at machine times.
#include "host/record/recording.h"

#include <algorithm>
#include <cstdio>

#include "host/common/png_file.h"
#include "host/common/stop_signals.h"
#include "host/record/command_line/output_paths.h"
#include "host/record/dump/machine_dump.h"
#include "host/record/video/video_scaling.h"
#include "pc/adlib/opl_timing.h"
#include "pc/build_machine.h"
#include "pc/vga/vga.h"

namespace record {
namespace {

// A shot at time t is of the last frame finished by t; frames are kept when a shot is this near.
constexpr pc::Picoseconds kShotLookahead = pc::Milliseconds(100);

}  // namespace

Recording::Recording(RecordingOptions options) : options_(std::move(options)) {}

Recording::~Recording() = default;

void Recording::Fail(const std::string& message) {
  if (std::find(errors_.begin(), errors_.end(), message) == errors_.end())
    errors_.push_back(message);
}

void Recording::StopForWriteFailure(const std::string& message) {
  Fail(message);
  if (write_failed_) return;
  write_failed_ = true;
  if (machine_) machine_->RequestStop("write failed");
}

void Recording::CheckStreamsWrite() {
  if (write_failed_) return;
  // The streams' own messages come when they are closed; the run stops now.
  if (wav_.failed() || log_.failed() || (video_ && video_->failed())) {
    write_failed_ = true;
    machine_->RequestStop("write failed");
  }
}

bool Recording::EnsureOutDirectory() {
  std::error_code error;
  std::filesystem::create_directories(options_.out_directory, error);
  if (error) {
    StopForWriteFailure("cannot create " + options_.out_directory.string() + ": " +
                        error.message());
    return false;
  }
  return true;
}

RecordingResult Recording::Run(pc::Machine::ProgramEntry entry) {
  RecordingResult result;
  result.errors = CheckOutputPaths(options_);
  if (!result.errors.empty()) {
    result.ran = false;
    return result;
  }
  std::unique_ptr<pc::Machine> machine = pc::BuildMachine(options_.profile);
  machine_ = machine.get();
  std::string error;
  // Every output is begun before any machine time runs, so that one that cannot be costs no
  // run; what was begun of the others then goes.
  bool begun = StartVideoAndSheet(&error);
  if (begun && !options_.wav_path.empty())
    begun = wav_.Open(options_.wav_path, static_cast<int>(pc::kOplSampleRateHz), &error);
  if (begun && !options_.log_path.empty()) begun = log_.Open(options_.log_path, &error);
  if (!begun) {
    wav_.Discard();
    log_.Remove();
    Fail(error);
    result.errors = errors_;
    result.ran = false;
    return result;
  }
  machine->set_logging(log_.is_open());
  machine->set_observer(this);
  machine->AddTimedDevice(this);
  for (const host::ScriptedKey& key : options_.keys) {
    if (key.at.kind == host::Moment::Kind::kTime) ScheduleKey(key, key.at.time_ps);
    if (key.at.kind == host::Moment::Kind::kFrame && key.at.frame == 0) ScheduleKey(key, 0);
  }

  result.run = machine->Run(entry);
  result.machine_time_ps = machine->now_ps();
  result.frames = frames_;

  char ended[64];
  std::snprintf(ended, sizeof ended, "%.3f s", pc::ToSeconds(result.machine_time_ps));
  result.interrupted_by = interrupted_by_;
  result.write_failed = write_failed_;
  // A run stopped early, by a signal or a failed write, has no later moments; that is no
  // failure of its own.
  const bool interrupted = interrupted_by_ != 0 || write_failed_;
  for (const host::Moment& shot : options_.shots) {
    if (shot.kind != host::Moment::Kind::kEnd) {
      if (interrupted) continue;
      Fail("no shot at " + shot.label + ": the run ended at " + ended);
    } else if (kept_frame_) {
      TakeShot(shot, *kept_frame_);
    } else {
      Fail("no frame on display at the end");
    }
  }
  for (const host::Moment& dump : options_.dumps) {
    if (dump.kind == host::Moment::Kind::kEnd) {
      TakeDump(dump);
    } else if (!interrupted) {
      Fail("no dump at " + dump.label + ": the run ended at " + ended);
    }
  }
  if (!options_.wav_path.empty()) {
    // The sound covers the whole run; a PC without a card is silent, not shorter.
    const auto expected =
        static_cast<std::uint64_t>(static_cast<pc::WideInteger>(result.machine_time_ps) *
                                   pc::kOplSampleRateHz / pc::kPicosecondsPerSecond);
    if (wav_.sample_count() < expected && !wav_.failed())
      wav_.AppendSilence(expected - wav_.sample_count());
    if (!wav_.Close(&error)) Fail(error);
  }
  // Stopped before any frame, by a signal or another output's failure: a video of nothing is
  // no video. A video that failed by itself says why instead.
  if (video_ && frames_ == 0 && !video_->failed() && (interrupted_by_ != 0 || write_failed_)) {
    Fail("no video: the run stopped before its first frame was made");
  } else if (video_ && !video_->Finish(result.machine_time_ps, &error)) {
    Fail(error);
  }
  if (sheet_ && !sheet_->Finish(result.machine_time_ps, &error)) Fail(error);
  video_.reset();  // its scratch folder and any partial file go now
  sheet_.reset();
  if (!log_.Close(&error)) Fail(error + " (cut after its last whole line)");
  machine_ = nullptr;
  result.errors = errors_;
  // A signal while the outputs were being closed (the video's mux) came too late to shorten
  // them, not too late to count.
  if (result.interrupted_by == 0) result.interrupted_by = host::StopSignalReceived();
  return result;
}

bool Recording::StartVideoAndSheet(std::string* error) {
  if (!options_.video.path.empty()) {
    std::optional<pc::Picoseconds> total_ps;
    if (options_.until_given) total_ps = options_.until_ps;
    video_ = std::make_unique<VideoWriter>(options_.video, total_ps);
    if (!video_->Start(error)) return false;
  }
  if (!options_.sheet.path.empty()) {
    sheet_ = std::make_unique<ContactSheet>(options_.sheet);
    if (!sheet_->Start(error)) return false;
  }
  return true;
}

void Recording::ScheduleKey(const host::ScriptedKey& key, pc::Picoseconds at_ps) {
  machine_->keyboard().Schedule(at_ps, key.press);
  machine_->keyboard().Schedule(at_ps + host::kKeyHoldTime, key.release);
}

void Recording::StopIfInterrupted() {
  if (interrupted_by_ != 0 || host::StopSignalReceived() == 0) return;
  interrupted_by_ = host::StopSignalReceived();
  machine_->RequestStop("interrupted");
}

pc::Picoseconds Recording::RunUntil(pc::Picoseconds now_ps) {
  StopIfInterrupted();
  pc::Picoseconds next_ps = pc::kNever;
  // Shots and dumps fall due at their own times; each is taken once, when its time is reached.
  auto due = [&](const host::Moment& moment) {
    return moment.kind == host::Moment::Kind::kTime && moment.time_ps <= now_ps;
  };
  for (auto shot = options_.shots.begin(); shot != options_.shots.end();) {
    if (due(*shot)) {
      if (kept_frame_)
        TakeShot(*shot, *kept_frame_);
      else
        Fail("no frame on display at " + shot->label + " s");
      shot = options_.shots.erase(shot);
    } else {
      if (shot->kind == host::Moment::Kind::kTime) next_ps = std::min(next_ps, shot->time_ps);
      ++shot;
    }
  }
  for (auto dump = options_.dumps.begin(); dump != options_.dumps.end();) {
    if (due(*dump)) {
      TakeDump(*dump);
      dump = options_.dumps.erase(dump);
    } else {
      if (dump->kind == host::Moment::Kind::kTime) next_ps = std::min(next_ps, dump->time_ps);
      ++dump;
    }
  }
  if (now_ps >= options_.until_ps) {
    machine_->RequestStop("time limit");
  } else {
    next_ps = std::min(next_ps, options_.until_ps);
  }
  return next_ps;
}

void Recording::OnFrame(const pc::Frame& frame) {
  StopIfInterrupted();
  // The log goes out a frame at a time, so that a disk that cannot take it is found soon.
  if (log_.is_open()) log_.Flush();
  CheckStreamsWrite();
  ++frames_;
  if (video_) video_->OnFrame(frame);
  if (sheet_) sheet_->OnFrame(frame);
  for (const host::ScriptedKey& key : options_.keys) {
    // A key at frame n goes in as frame n begins, that is as frame n - 1 ends.
    if (key.at.kind == host::Moment::Kind::kFrame && key.at.frame == frame.number + 1)
      ScheduleKey(key, frame.time_ps);
  }
  bool keep =
      std::any_of(options_.shots.begin(), options_.shots.end(), [&](const host::Moment& shot) {
        return shot.kind == host::Moment::Kind::kEnd ||
               (shot.kind == host::Moment::Kind::kTime &&
                shot.time_ps < frame.time_ps + kShotLookahead);
      });
  if (keep) kept_frame_ = frame;
  for (auto shot = options_.shots.begin(); shot != options_.shots.end();) {
    if (shot->kind == host::Moment::Kind::kFrame && shot->frame == frame.number) {
      TakeShot(*shot, frame);
      shot = options_.shots.erase(shot);
    } else {
      ++shot;
    }
  }
  for (auto dump = options_.dumps.begin(); dump != options_.dumps.end();) {
    if (dump->kind == host::Moment::Kind::kFrame && dump->frame == frame.number) {
      TakeDump(*dump);
      dump = options_.dumps.erase(dump);
    } else {
      ++dump;
    }
  }
}

void Recording::OnSamples(std::span<const std::int16_t> samples) {
  StopIfInterrupted();
  if (!options_.wav_path.empty()) wav_.Append(samples);
  if (video_) video_->OnSamples(samples);
  CheckStreamsWrite();
}

void Recording::OnLog(std::string_view line) {
  if (!log_.is_open()) return;
  log_line_.assign(line);
  log_line_ += '\n';
  log_.Append(log_line_);
  CheckStreamsWrite();
}

void Recording::TakeShot(const host::Moment& moment, const pc::Frame& frame) {
  if (!EnsureOutDirectory()) return;
  const std::string path = (options_.out_directory / ("shot-" + moment.label + ".png")).string();
  const image::PixelAspect aspect = image::FourByThreeAspect(frame.width, frame.height);
  std::string error;
  if (!image::WriteFramePng(path, frame.width, frame.height, frame.pixels, aspect, &error)) {
    StopForWriteFailure(error);
    return;
  }
  if (options_.shot_width > 0) {
    const std::string size =
        std::to_string(options_.shot_width) + "x" + std::to_string(options_.shot_height);
    const std::string rendered_path =
        (options_.out_directory / ("shot-" + moment.label + "-" + size + ".png")).string();
    const std::vector<std::uint32_t> rendered =
        RenderAsWindow(frame, options_.shot_width, options_.shot_height);
    if (!image::WriteFramePng(rendered_path, options_.shot_width, options_.shot_height, rendered,
                              image::PixelAspect{1, 1}, &error)) {
      StopForWriteFailure(error);
      return;
    }
  }
  if (options_.indexed_shots) {
    const std::string indexed_path =
        (options_.out_directory / ("shot-" + moment.label + "-indexed.png")).string();
    std::array<std::uint32_t, 256> palette{};
    if (const pc::Vga* vga = machine_->FindComponent<pc::Vga>()) {
      for (int index = 0; index < 256; ++index) palette[index] = vga->dac().rgb(index);
    }
    if (!image::WriteIndexedFramePng(indexed_path, frame.width, frame.height, frame.pixels, palette,
                                     aspect, &error)) {
      StopForWriteFailure(error);
    }
  }
}

void Recording::TakeDump(const host::Moment& moment) {
  if (!EnsureOutDirectory()) return;
  const std::filesystem::path folder = options_.out_directory / ("dump-" + moment.label);
  std::string error;
  if (!WriteMachineDump(*machine_, frames_, folder, &error)) StopForWriteFailure(error);
}

}  // namespace record
