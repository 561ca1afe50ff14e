// SPDX-License-Identifier: GPL-2.0-or-later
// One recorder run: a host session that takes shots and dumps at their moments, writes the
// sound, the video, the contact sheet and the log, and stops the run at its time limit. It never
// sleeps.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/key_script.h"
#include "host/common/moments.h"
#include "host/common/output_file.h"
#include "host/common/wav_file.h"
#include "host/record/contact_sheet/contact_sheet.h"
#include "host/record/options/recording_options.h"
#include "host/record/video/video_writer.h"
#include "pc/core/machine.h"
#include "pc/core/profile.h"

namespace record {

struct RecordingResult {
  pc::RunResult run;
  std::uint64_t frames = 0;
  pc::Picoseconds machine_time_ps = 0;
  std::vector<std::string> errors;  // outputs that could not be written
  bool ran = true;                  // false when an output could not even be begun
  int interrupted_by = 0;           // the signal that stopped the run (SIGPIPE: a log's reader
                                    // went), if one did
  bool write_failed = false;        // a write failed and stopped the run there
};

class Recording : public host::HostSession {
 public:
  explicit Recording(RecordingOptions options);
  ~Recording() override;

  // Builds the machine and runs the program on it to its end. Before anything runs, every
  // output's path is checked. A stop signal (host/common/stop_signals.h) or a write that fails
  // stops the run at once, and every output is closed as a shorter whole file.
  RecordingResult Run(pc::Machine::ProgramEntry entry);

 protected:
  void HandleFrame(const pc::Frame& frame, bool changed) override;
  void HandleSamples(std::span<const std::int16_t> samples) override;
  void HandleLog(std::string_view line) override;
  pc::Picoseconds Step(pc::Picoseconds now_ps) override;

 private:
  bool StartVideoAndSheet(std::string* error);
  // Shots and dumps at times before the first frame is finished, which could take nothing.
  std::vector<std::string> CheckMomentsAfterTheFirstFrame(const pc::Machine& machine);
  // Takes each of `moments` that is due, once, and drops it; when the next one at a time is.
  pc::Picoseconds TakeDueMoments(std::vector<host::Moment>* moments,
                                 const std::function<bool(const host::Moment&)>& due,
                                 void (Recording::*take)(const host::Moment&));
  // A shot of the newest frame, if there is one yet.
  void TakeShotNow(const host::Moment& moment);
  void TakeShot(const host::Moment& moment, const pc::Frame& frame);
  void TakeDump(const host::Moment& moment);
  void Fail(const std::string& message);
  // A write failed: the run stops where it is.
  void StopForWriteFailure(const std::string& message);
  void CheckStreamsWrite();
  // Stops the run, with its outputs whole, once a disk cannot take the video or sheet so far.
  void WatchSpace();
  bool EnsureOutDirectory();

  RecordingOptions options_;
  audio::WavWriter wav_;
  host::OutputFile log_;
  std::string log_line_;
  std::unique_ptr<VideoWriter> video_;
  std::unique_ptr<ContactSheet> sheet_;
  std::vector<std::string> errors_;
  bool write_failed_ = false;
  bool reader_gone_ = false;  // the log's pipe lost its reader
  std::chrono::steady_clock::time_point last_space_look_{};
};

}  // namespace record
