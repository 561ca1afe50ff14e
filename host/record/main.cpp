// SPDX-License-Identifier: GPL-2.0-or-later
// vornask-record: the headless recorder.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/program_folder.h"
#include "host/common/program_main.h"
#include "host/common/stop_signals.h"
#include "host/record/command_line/options.h"
#include "host/record/output_checks/output_overlaps.h"
#include "host/record/recording.h"
#include "program/sequence/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const auto line = record::ParseCommandLine(arguments, &error);
  if (const auto status =
          host::AnswerWithoutRunning("vornask-record", line ? nullptr : &error, line && line->help,
                                     line && line->version, record::UsageText()))
    return *status;
  // The same line as the window's: the program itself says nothing when the file is missing.
  if (const auto notice = host::MissingNfoNotice(line->recording.profile.dos_directory))
    std::fprintf(stderr, "vornask-record: %s\n", notice->c_str());
  std::FILE* closing_stream =
      record::OutputsOnFileOf(STDOUT_FILENO, line->recording).empty() ? stdout : stderr;
  const auto start = std::chrono::steady_clock::now();
  // Before any output is opened: a signal from here on shortens the outputs, never breaks them.
  host::CatchStopSignals();
  record::Recording recording(line->recording);
  const record::RecordingResult result = recording.Run(&ProgramEntry);
  if (!result.ran) {
    for (const std::string& message : result.errors)
      std::fprintf(stderr, "vornask-record: %s\n", message.c_str());
    return result.interrupted_by != 0 ? host::ExitStatusAfterSignal(result.interrupted_by)
                                      : host::kExitOutputFailed;
  }
  const double host_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int status = result.run.exit_code;
  std::string ending = "exit " + std::to_string(result.run.exit_code);
  if (result.interrupted_by != 0) {
    status = host::ExitStatusAfterSignal(result.interrupted_by);
    ending = "interrupted";
  } else if (result.write_failed) {
    status = host::kExitOutputFailed;
    ending = "stopped by a failed write (status 3)";
  } else if (result.run.end == pc::RunResult::End::kStopped) {
    status = host::kExitStoppedByLimit;
    ending = "stopped";
    if (!line->recording.until_given) {
      std::fprintf(stderr,
                   "vornask-record: the program was still running at the default limit of 600 s "
                   "(end its screens with --keys, or set --until)\n");
    }
  } else if (result.run.end == pc::RunResult::End::kFault) {
    status = host::kExitMachineCrashed;
    ending = "crashed";
    std::fprintf(stderr, "vornask-record: the program crashed the machine: %s\n",
                 result.run.message.c_str());
  }
  for (const std::string& message : result.errors)
    std::fprintf(stderr, "vornask-record: %s\n", message.c_str());
  // A run that reached its --until limit ended as asked; a missing output is still a failure,
  // and the closing line says so.
  if (!result.errors.empty() && (status == 0 || status == host::kExitStoppedByLimit)) {
    ending += ", an output failed (status 3)";
    status = host::kExitOutputFailed;
  }
  // The closing line keeps out of an output on standard output's file; a closed standard output
  // loses it and changes nothing else.
  std::fprintf(closing_stream, "%s after %llu frames, %.3f s machine time, %.3f s host time\n",
               ending.c_str(), static_cast<unsigned long long>(result.frames),
               pc::ToSeconds(result.machine_time_ps), host_seconds);
  return status;
}
