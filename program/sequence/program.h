// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry, as DOS starts it: the runtime's start-up, then the main sequence.
#pragma once

void ProgramEntry();
