// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's run: scripted input, shots, dumps, sound and log, all at machine times.
#include "host/record/recording.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>

#include "host/common/indexed_screenshot.h"
#include "host/common/png_file.h"
#include "host/common/stop_signals.h"
#include "host/record/dump/machine_dump.h"
#include "host/record/output_checks/output_paths.h"
#include "host/record/picture/frame_scaling.h"
#include "host/record/video/video_space.h"
#include "pc/adlib/opl_timing.h"

namespace record {
namespace {

constexpr auto kSpaceLookEvery = std::chrono::milliseconds(40);
// What the sheet's folder must keep free beyond the sheet so far.
constexpr std::uint64_t kSheetReserveBytes = 4u << 20;

// A moment asked for twice names one file: it is taken once.
void DropRepeatedMoments(std::vector<host::Moment>* moments) {
  std::set<std::string> labels;
  std::erase_if(*moments,
                [&](const host::Moment& moment) { return !labels.insert(moment.label).second; });
}

}  // namespace

Recording::Recording(RecordingOptions options) : options_(std::move(options)) {
  DropRepeatedMoments(&options_.shots);
  DropRepeatedMoments(&options_.dumps);
}

Recording::~Recording() = default;

// A failure is collected and the run goes on. Repeats are dropped, so a folder that cannot be
// created is reported once, not once for each shot.
void Recording::Fail(const std::string& message) {
  if (std::find(errors_.begin(), errors_.end(), message) == errors_.end())
    errors_.push_back(message);
}

void Recording::StopForWriteFailure(const std::string& message) {
  Fail(message);
  if (write_failed_) return;
  write_failed_ = true;
  RequestStop("write failed");
}

void Recording::CheckStreamsWrite() {
  if (write_failed_ || reader_gone_) return;
  // A log whose reader went is the SIGPIPE that ends a pipeline's writer: the run ends as it
  // does on that signal, its outputs whole.
  if (log_.failed() && log_.failure_reason() == EPIPE) {
    reader_gone_ = true;
    RequestStop("the log's reader went");
    return;
  }
  // The streams' own messages come when they are closed; the run stops now.
  if (wav_.failed() || log_.failed() || (video_ && video_->failed())) {
    write_failed_ = true;
    RequestStop("write failed");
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
  pc::Machine& machine = Start(options_.profile, options_.keys);
  result.errors = CheckMomentsAfterTheFirstFrame(machine);
  if (!result.errors.empty()) {
    result.ran = false;
    return result;
  }
  std::string error;
  // Every output is begun before any machine time runs, so that one that cannot be costs no
  // run; what was begun of the others then goes.
  bool begun = StartVideoAndSheet(&error);
  if (begun && !options_.wav_path.empty())
    begun = wav_.Open(options_.wav_path, static_cast<int>(pc::kOplSampleRateHz), &error);
  if (begun && !options_.log_path.empty()) {
    begun = log_.Open(options_.log_path, &error, [this] {
      std::fprintf(stderr, "vornask-record: --log %s: waiting for a reader of this FIFO\n",
                   options_.log_path.c_str());
    });
    // A signal during that wait ends the run at its first step, as one at any other moment.
    if (!begun && log_.interrupted()) begun = true;
  }
  if (!begun) {
    wav_.Discard();
    log_.Remove();
    Fail(error);
    result.errors = errors_;
    result.ran = false;
    result.interrupted_by = host::StopSignalReceived();
    return result;
  }
  machine.set_logging(log_.is_open());

  result.run = HostSession::Run(entry);
  result.machine_time_ps = machine.now_ps();
  result.frames = frames_seen();

  char ended[64];
  std::snprintf(ended, sizeof ended, "%.3f s", pc::ToSeconds(result.machine_time_ps));
  result.interrupted_by = reader_gone_ ? SIGPIPE : stop_signal();
  result.write_failed = write_failed_;
  // A run stopped early, by a signal or a failed write, has no later moments; that is no
  // failure of its own.
  const bool interrupted = result.interrupted_by != 0 || write_failed_;
  for (const host::Moment& shot : options_.shots) {
    if (shot.kind != host::Moment::Kind::kEnd) {
      if (interrupted) continue;
      Fail("no shot at " + shot.label + ": the run ended at " + ended);
    } else if (const pc::Frame* frame = newest_frame()) {
      TakeShot(shot, *frame);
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
  if (video_ && frames_seen() == 0 && !video_->failed() && interrupted) {
    Fail("no video: the run stopped before its first frame was made");
  } else if (video_ && !video_->Finish(result.machine_time_ps, &error)) {
    Fail(error);
  }
  if (sheet_ && !sheet_->Finish(result.machine_time_ps, &error)) Fail(error);
  video_.reset();  // its scratch folder and any partial file go now
  sheet_.reset();
  if (!log_.Close(&error)) Fail(error + " (cut after its last whole line)");
  result.errors = errors_;
  // A signal while the outputs were being closed (the video's mux) came too late to shorten
  // them, not too late to count.
  if (result.interrupted_by == 0) result.interrupted_by = host::StopSignalReceived();
  return result;
}

std::vector<std::string> Recording::CheckMomentsAfterTheFirstFrame(const pc::Machine& machine) {
  std::vector<std::string> errors;
  const auto* display = machine.FindComponent<pc::Display>();
  if (display == nullptr) return errors;
  for (const auto& [option, moments] :
       {std::pair{"--shot ", &options_.shots}, std::pair{"--dump ", &options_.dumps}}) {
    for (const host::Moment& moment : *moments) {
      // The first frame's timing is set as the machine starts: a moment before its end has no
      // picture to take.
      if (moment.kind == host::Moment::Kind::kTime && display->DisplayInProgressAt(moment.time_ps))
        errors.push_back(option + moment.label +
                         " s: before the run's first frame is finished (take f0 for that frame)");
    }
  }
  return errors;
}

// The video is told a total length only when a limit was given; the default `until_ps` is just a
// ceiling, not an expected length. The first failure returns at once, leaving the sheet unstarted
// if the video failed.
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

pc::Picoseconds Recording::TakeDueMoments(std::vector<host::Moment>* moments,
                                          const std::function<bool(const host::Moment&)>& due,
                                          void (Recording::*take)(const host::Moment&)) {
  pc::Picoseconds next_ps = pc::kNever;
  for (auto moment = moments->begin(); moment != moments->end();) {
    if (due(*moment)) {
      (this->*take)(*moment);
      moment = moments->erase(moment);
    } else {
      if (moment->kind == host::Moment::Kind::kTime) next_ps = std::min(next_ps, moment->time_ps);
      ++moment;
    }
  }
  return next_ps;
}

void Recording::TakeShotNow(const host::Moment& moment) {
  if (const pc::Frame* frame = newest_frame())
    TakeShot(moment, *frame);
  else
    Fail("no frame on display at " + moment.label + " s");
}

pc::Picoseconds Recording::Step(pc::Picoseconds now_ps) {
  // Shots and dumps fall due at their own times; each is taken once, when its time is reached.
  auto due = [&](const host::Moment& moment) {
    return moment.kind == host::Moment::Kind::kTime && moment.time_ps <= now_ps;
  };
  pc::Picoseconds next_ps = std::min(TakeDueMoments(&options_.shots, due, &Recording::TakeShotNow),
                                     TakeDueMoments(&options_.dumps, due, &Recording::TakeDump));
  if (now_ps >= options_.until_ps) {
    RequestStop("time limit");
  } else {
    next_ps = std::min(next_ps, options_.until_ps);
  }
  return next_ps;
}

void Recording::WatchSpace() {
  if (write_failed_ || (!video_ && !sheet_)) return;
  // A look costs a few system calls; the disks fill no faster than the encoders write.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_space_look_ < kSpaceLookEvery) return;
  last_space_look_ = now;
  std::optional<std::string> running_out;
  if (video_) running_out = video_->SpaceRunningOut();
  if (!running_out && sheet_) {
    const auto free = FreeBytes(sheet_->folder());
    if (free && *free < sheet_->BytesBound() + kSheetReserveBytes) {
      running_out = "the sheet's folder " + sheet_->folder().string() + " has " + Megabytes(*free) +
                    " left, and the sheet so far may need " + Megabytes(sheet_->BytesBound());
    }
  }
  if (running_out) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", pc::ToSeconds(machine()->now_ps()));
    StopForWriteFailure(*running_out + ": the run stopped at " + at +
                        " s, so that what it made is whole");
  }
}

void Recording::HandleFrame(const pc::Frame& frame, bool /*changed*/) {
  // The log goes out a frame at a time, so that a disk that cannot take it is found soon.
  if (log_.is_open()) log_.Flush();
  CheckStreamsWrite();
  WatchSpace();
  if (video_) video_->OnFrame(frame);
  if (sheet_) sheet_->OnFrame(frame);
  auto due = [&](const host::Moment& moment) {
    return moment.kind == host::Moment::Kind::kFrame && moment.frame == frame.number;
  };
  TakeDueMoments(&options_.shots, due, &Recording::TakeShotNow);
  TakeDueMoments(&options_.dumps, due, &Recording::TakeDump);
}

void Recording::HandleSamples(std::span<const std::int16_t> samples) {
  if (!options_.wav_path.empty()) wav_.Append(samples);
  if (video_) video_->OnSamples(samples);
  CheckStreamsWrite();
}

void Recording::HandleLog(std::string_view line) {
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
    if (!host::WriteIndexedScreenshot(frame, indexed_path, &error)) StopForWriteFailure(error);
  }
}

void Recording::TakeDump(const host::Moment& moment) {
  if (!EnsureOutDirectory()) return;
  const std::filesystem::path folder = options_.out_directory / ("dump-" + moment.label);
  std::string error;
  if (!WriteMachineDump(*machine(), frames_seen(), folder, &error)) StopForWriteFailure(error);
}

}  // namespace record
