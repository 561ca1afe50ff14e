// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keys of the window's physical keys: SDL scancodes (layout-independent) to set-1 scan codes
// and the bytes the keyboard sends for a press or a release, Pause and Ctrl-Break included.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/pc_keys.h"

namespace window {

// The key of the PC's enhanced keyboard at the place of `scancode`; nothing for a key it lacks
// and for Pause, which has no make code of its own.
std::optional<host::PcKey> PcKeyFor(SDL_Scancode scancode);

// Every byte the keyboard sends when the key at `scancode` goes down (`pressed`) or up, with Ctrl
// held or not: Pause sends its six-byte sequence on the press only, and with Ctrl it is Break.
// Empty for a key the PC does not have.
std::vector<std::uint8_t> ScanCodesFor(SDL_Scancode scancode, bool pressed, bool ctrl_held);

}  // namespace window
