// The table of physical keys: the US 101/102-key layout by position, as SDL numbers the keys.
#include "host/window/key_mapping.h"

#include <array>

namespace window {
namespace {

struct MappedKey {
  SDL_Scancode scancode;
  host::PcKey key;
};

constexpr host::PcKey Main(std::uint8_t scan_code) {
  return {scan_code, false};
}
// The grey keys, sent behind an E0h prefix.
constexpr host::PcKey Grey(std::uint8_t scan_code) {
  return {scan_code, true};
}

constexpr std::array kKeyTable = {
    // Letters, by their place on the keyboard.
    MappedKey{SDL_SCANCODE_A, Main(0x1E)},
    MappedKey{SDL_SCANCODE_B, Main(0x30)},
    MappedKey{SDL_SCANCODE_C, Main(0x2E)},
    MappedKey{SDL_SCANCODE_D, Main(0x20)},
    MappedKey{SDL_SCANCODE_E, Main(0x12)},
    MappedKey{SDL_SCANCODE_F, Main(0x21)},
    MappedKey{SDL_SCANCODE_G, Main(0x22)},
    MappedKey{SDL_SCANCODE_H, Main(0x23)},
    MappedKey{SDL_SCANCODE_I, Main(0x17)},
    MappedKey{SDL_SCANCODE_J, Main(0x24)},
    MappedKey{SDL_SCANCODE_K, Main(0x25)},
    MappedKey{SDL_SCANCODE_L, Main(0x26)},
    MappedKey{SDL_SCANCODE_M, Main(0x32)},
    MappedKey{SDL_SCANCODE_N, Main(0x31)},
    MappedKey{SDL_SCANCODE_O, Main(0x18)},
    MappedKey{SDL_SCANCODE_P, Main(0x19)},
    MappedKey{SDL_SCANCODE_Q, Main(0x10)},
    MappedKey{SDL_SCANCODE_R, Main(0x13)},
    MappedKey{SDL_SCANCODE_S, Main(0x1F)},
    MappedKey{SDL_SCANCODE_T, Main(0x14)},
    MappedKey{SDL_SCANCODE_U, Main(0x16)},
    MappedKey{SDL_SCANCODE_V, Main(0x2F)},
    MappedKey{SDL_SCANCODE_W, Main(0x11)},
    MappedKey{SDL_SCANCODE_X, Main(0x2D)},
    MappedKey{SDL_SCANCODE_Y, Main(0x15)},
    MappedKey{SDL_SCANCODE_Z, Main(0x2C)},
    // The digit row.
    MappedKey{SDL_SCANCODE_1, Main(0x02)},
    MappedKey{SDL_SCANCODE_2, Main(0x03)},
    MappedKey{SDL_SCANCODE_3, Main(0x04)},
    MappedKey{SDL_SCANCODE_4, Main(0x05)},
    MappedKey{SDL_SCANCODE_5, Main(0x06)},
    MappedKey{SDL_SCANCODE_6, Main(0x07)},
    MappedKey{SDL_SCANCODE_7, Main(0x08)},
    MappedKey{SDL_SCANCODE_8, Main(0x09)},
    MappedKey{SDL_SCANCODE_9, Main(0x0A)},
    MappedKey{SDL_SCANCODE_0, Main(0x0B)},
    MappedKey{SDL_SCANCODE_MINUS, Main(0x0C)},
    MappedKey{SDL_SCANCODE_EQUALS, Main(0x0D)},
    MappedKey{SDL_SCANCODE_BACKSPACE, Main(0x0E)},
    // The rest of the main block.
    MappedKey{SDL_SCANCODE_ESCAPE, Main(0x01)},
    MappedKey{SDL_SCANCODE_TAB, Main(0x0F)},
    MappedKey{SDL_SCANCODE_LEFTBRACKET, Main(0x1A)},
    MappedKey{SDL_SCANCODE_RIGHTBRACKET, Main(0x1B)},
    MappedKey{SDL_SCANCODE_RETURN, Main(0x1C)},
    MappedKey{SDL_SCANCODE_SEMICOLON, Main(0x27)},
    MappedKey{SDL_SCANCODE_APOSTROPHE, Main(0x28)},
    MappedKey{SDL_SCANCODE_GRAVE, Main(0x29)},
    MappedKey{SDL_SCANCODE_BACKSLASH, Main(0x2B)},
    MappedKey{SDL_SCANCODE_NONUSHASH, Main(0x2B)},  // the same place on a 102-key keyboard
    MappedKey{SDL_SCANCODE_COMMA, Main(0x33)},
    MappedKey{SDL_SCANCODE_PERIOD, Main(0x34)},
    MappedKey{SDL_SCANCODE_SLASH, Main(0x35)},
    MappedKey{SDL_SCANCODE_SPACE, Main(0x39)},
    MappedKey{SDL_SCANCODE_CAPSLOCK, Main(0x3A)},
    MappedKey{SDL_SCANCODE_NONUSBACKSLASH, Main(0x56)},
    // Modifiers; the right-hand Ctrl and Alt are grey keys.
    MappedKey{SDL_SCANCODE_LSHIFT, Main(0x2A)},
    MappedKey{SDL_SCANCODE_RSHIFT, Main(0x36)},
    MappedKey{SDL_SCANCODE_LCTRL, Main(0x1D)},
    MappedKey{SDL_SCANCODE_RCTRL, Grey(0x1D)},
    MappedKey{SDL_SCANCODE_LALT, Main(0x38)},
    MappedKey{SDL_SCANCODE_RALT, Grey(0x38)},
    // Function keys: F11 and F12 came late and sit apart.
    MappedKey{SDL_SCANCODE_F1, Main(0x3B)},
    MappedKey{SDL_SCANCODE_F2, Main(0x3C)},
    MappedKey{SDL_SCANCODE_F3, Main(0x3D)},
    MappedKey{SDL_SCANCODE_F4, Main(0x3E)},
    MappedKey{SDL_SCANCODE_F5, Main(0x3F)},
    MappedKey{SDL_SCANCODE_F6, Main(0x40)},
    MappedKey{SDL_SCANCODE_F7, Main(0x41)},
    MappedKey{SDL_SCANCODE_F8, Main(0x42)},
    MappedKey{SDL_SCANCODE_F9, Main(0x43)},
    MappedKey{SDL_SCANCODE_F10, Main(0x44)},
    MappedKey{SDL_SCANCODE_F11, Main(0x57)},
    MappedKey{SDL_SCANCODE_F12, Main(0x58)},
    MappedKey{SDL_SCANCODE_SCROLLLOCK, Main(0x46)},  // with Ctrl, Break to the BIOS
    // The grey cursor block.
    MappedKey{SDL_SCANCODE_INSERT, Grey(0x52)},
    MappedKey{SDL_SCANCODE_DELETE, Grey(0x53)},
    MappedKey{SDL_SCANCODE_HOME, Grey(0x47)},
    MappedKey{SDL_SCANCODE_END, Grey(0x4F)},
    MappedKey{SDL_SCANCODE_PAGEUP, Grey(0x49)},
    MappedKey{SDL_SCANCODE_PAGEDOWN, Grey(0x51)},
    MappedKey{SDL_SCANCODE_UP, Grey(0x48)},
    MappedKey{SDL_SCANCODE_DOWN, Grey(0x50)},
    MappedKey{SDL_SCANCODE_LEFT, Grey(0x4B)},
    MappedKey{SDL_SCANCODE_RIGHT, Grey(0x4D)},
    // The keypad: its digits share the old keyboard's codes, its Enter and slash are grey.
    MappedKey{SDL_SCANCODE_NUMLOCKCLEAR, Main(0x45)},
    MappedKey{SDL_SCANCODE_KP_DIVIDE, Grey(0x35)},
    MappedKey{SDL_SCANCODE_KP_MULTIPLY, Main(0x37)},
    MappedKey{SDL_SCANCODE_KP_MINUS, Main(0x4A)},
    MappedKey{SDL_SCANCODE_KP_PLUS, Main(0x4E)},
    MappedKey{SDL_SCANCODE_KP_ENTER, Grey(0x1C)},
    MappedKey{SDL_SCANCODE_KP_7, Main(0x47)},
    MappedKey{SDL_SCANCODE_KP_8, Main(0x48)},
    MappedKey{SDL_SCANCODE_KP_9, Main(0x49)},
    MappedKey{SDL_SCANCODE_KP_4, Main(0x4B)},
    MappedKey{SDL_SCANCODE_KP_5, Main(0x4C)},
    MappedKey{SDL_SCANCODE_KP_6, Main(0x4D)},
    MappedKey{SDL_SCANCODE_KP_1, Main(0x4F)},
    MappedKey{SDL_SCANCODE_KP_2, Main(0x50)},
    MappedKey{SDL_SCANCODE_KP_3, Main(0x51)},
    MappedKey{SDL_SCANCODE_KP_0, Main(0x52)},
    MappedKey{SDL_SCANCODE_KP_PERIOD, Main(0x53)},
};

// Pause has no break code: the keyboard sends the whole sequence on the press.
constexpr std::array<std::uint8_t, 6> kPauseCodes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

}  // namespace

std::optional<host::PcKey> PcKeyFor(SDL_Scancode scancode) {
  for (const MappedKey& mapped : kKeyTable) {
    if (mapped.scancode == scancode) return mapped.key;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ScanCodesFor(SDL_Scancode scancode, bool pressed, bool ctrl_held) {
  if (scancode == SDL_SCANCODE_PAUSE) {
    if (ctrl_held) return pressed ? host::BreakPressCodes() : host::BreakReleaseCodes();
    if (pressed) return {kPauseCodes.begin(), kPauseCodes.end()};
    return {};
  }
  const std::optional<host::PcKey> key = PcKeyFor(scancode);
  if (!key) return {};
  return pressed ? host::PressCodes(*key) : host::ReleaseCodes(*key);
}

}  // namespace window
