// SPDX-License-Identifier: GPL-2.0-or-later
// The handlers note the signal in a flag that the runs look at.
#include "host/common/stop_signals.h"

#include <signal.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};

volatile sig_atomic_t stop_signal = 0;

void NoteStopSignal(int signal_number, siginfo_t* info, void*) {
  // The kernel raises SIGPIPE in the writer itself, as sent by the process to itself; only one
  // sent from outside stops the run.
  if (signal_number == SIGPIPE && info != nullptr && info->si_code <= 0 && info->si_pid == getpid())
    return;
  if (stop_signal == 0) stop_signal = signal_number;
}

}  // namespace

std::span<const int> StopSignals() {
  return kStopSignals;
}

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_sigaction = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for (const int signal_number : kStopSignals) {
    struct sigaction before = {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler == SIG_IGN && signal_number != SIGPIPE) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

int StopSignalReceived() {
  return stop_signal;
}

}  // namespace host
