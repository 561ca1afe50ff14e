// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT and SIGTERM end the run as a close of the window does, but the process then exits with
// 128 + the signal's number, as a shell reports a program stopped by a signal.
#pragma once

#include <csignal>

namespace window {

// Installs the handlers, which only note the signal; SDL must be told to install none of its own.
void CatchStopSignals();
// The first of the two signals that arrived, or 0, in a flag the handlers set.
const volatile std::sig_atomic_t* StopSignalFlag();

}  // namespace window
