// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT and SIGTERM for both programs: the handlers only note the first signal, which the run
// looks at between its steps and ends on; the process then exits with 128 + its number, as a
// shell reports a program stopped by a signal.
#pragma once

namespace host {

// Installs the handlers (SDL must be told to install none of its own). Called before any output
// is opened, so that no signal can end the process with a file half written.
void CatchStopSignals();
// The first of the two signals that arrived, or 0.
int StopSignalReceived();

}  // namespace host
