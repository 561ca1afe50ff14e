// SPDX-License-Identifier: GPL-2.0-or-later
// The handlers note the signal in a flag that the runs look at.
#include "host/common/stop_signals.h"

#include <signal.h>

namespace host {
namespace {

volatile sig_atomic_t stop_signal = 0;

void NoteStopSignal(int signal_number) {
  if (stop_signal == 0) stop_signal = signal_number;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignalReceived() {
  return stop_signal;
}

}  // namespace host
