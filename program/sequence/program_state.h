// SPDX-License-Identifier: GPL-2.0-or-later
// The program's global state as the loader leaves it: tables zeroed, built-in data placed in
// the data segment where the BIOS, DOS and the player kit read it.
#pragma once

void ClearProgramState();
void PlaceProgramData();
