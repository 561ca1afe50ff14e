// SPDX-License-Identifier: GPL-2.0-or-later
// The signals that end a process by default and can be caught (SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
// SIGTERM, SIGXFSZ), for both programs: the handlers only note the first, which the run looks
// at between its steps and ends on; the process then exits with 128 + its number, as a shell
// reports a program ended by that signal.
#pragma once

#include <span>

namespace host {

// The signals caught, in the order of their numbers.
std::span<const int> StopSignals();

// Installs the handlers (SDL must be told to install none of its own). Called before any output
// is opened, so that no signal can end the process with a file half written. A signal that was
// ignored when the process started (nohup's SIGHUP) stays ignored. A SIGPIPE that a write of
// this process raised itself is not a stop: the write fails with EPIPE, and the writer decides.
void CatchStopSignals();
// The first of the signals that arrived, or 0.
int StopSignalReceived();

}  // namespace host
