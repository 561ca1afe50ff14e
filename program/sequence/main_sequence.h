// SPDX-License-Identifier: GPL-2.0-or-later
// The program's main sequence: the VGA check, the credit line, the fade, and the screens in
// order with the keyboard flushed between them.
#pragma once

bool DetectVga();
void FlushKeyboard();
[[noreturn]] void RunMainSequence();
