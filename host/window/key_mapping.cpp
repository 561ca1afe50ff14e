// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys: SDL's scancodes are USB HID usages, so the shared table takes them as they
// are.
#include "host/window/key_mapping.h"

#include "host/common/key_table.h"

namespace window {

// SDL numbers its scancodes by the USB HID usage page of keyboards; the shared table relies on it.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_PAUSE == host::kPauseUsage &&
              SDL_SCANCODE_RETURN == host::kReturnUsage &&
              SDL_SCANCODE_LCTRL == host::kLeftCtrlUsage &&
              SDL_SCANCODE_RCTRL == host::kRightCtrlUsage &&
              SDL_SCANCODE_KP_ENTER == host::kKeypadEnterUsage &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_RGUI == 0xE7);

std::optional<host::PcKey> PcKeyFor(SDL_Scancode scancode) {
  return host::PcKeyForUsage(scancode);
}

std::vector<std::uint8_t> ScanCodesFor(SDL_Scancode scancode, bool pressed, bool ctrl_held) {
  return host::ScanCodesForUsage(scancode, pressed, ctrl_held);
}

}  // namespace window
