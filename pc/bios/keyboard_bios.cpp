// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard BIOS: int 09h turns scan codes into key words in the type-ahead buffer at
// 0040:001Eh and holds the machine's program on the Pause key, int 16h hands keys to the
// program, int 1Bh is called on Ctrl-Break.
#include "pc/bios/bios.h"

#include <optional>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/key_translation.h"
#include "pc/core/machine.h"

namespace pc {
namespace {

constexpr std::uint8_t kRightShift = 0x01;
constexpr std::uint8_t kLeftShift = 0x02;
constexpr std::uint8_t kCtrl = 0x04;
constexpr std::uint8_t kAlt = 0x08;
constexpr std::uint8_t kCapsLock = 0x40;
constexpr std::uint8_t kLastWasE1 = 0x01;  // in flags 3
constexpr std::uint8_t kLastWasE0 = 0x02;  // in flags 3
constexpr std::uint8_t kHoldState = 0x08;  // in shift flags 2: paused by the Pause key

// What the original functions (AH=00h, 01h) make of a key word: they know only the 84-key
// keyboard, so they hide the enhanced keyboard's grey-key marks, and the keys it added (scan
// codes above 84h) have no word there: they are thrown away.
std::optional<std::uint16_t> StandardKeyWord(std::uint16_t word) {
  const std::uint8_t scan = static_cast<std::uint8_t>(word >> 8);
  const std::uint8_t ascii = static_cast<std::uint8_t>(word);
  if (scan == 0xE0) return static_cast<std::uint16_t>(((ascii == '/' ? 0x35 : 0x1C) << 8) | ascii);
  if (scan > 0x84) return std::nullopt;
  if (ascii == 0xE0 && scan != 0) return static_cast<std::uint16_t>(word & 0xFF00);
  return word;
}

}  // namespace

void Bios::KeyboardInterrupt() {
  machine_.Advance(kBiosKeyboardHandlerTime);
  const std::uint8_t code = machine_.In(0x60);
  machine_.Out(0x20, 0x20);
  std::uint8_t flags3 = ReadData(bda::kKeyboardFlags3);
  if (code == 0xE1) {
    WriteData(bda::kKeyboardFlags3, static_cast<std::uint8_t>((flags3 | kLastWasE1) & ~kLastWasE0));
    return;
  }
  if (flags3 & kLastWasE1) {
    // The Pause key sends E1h 1Dh 45h and at once E1h 9Dh C5h: the prefix holds through the
    // Ctrl code, and its Num Lock code is the key.
    if ((code & 0x7F) == 0x1D) return;
    WriteData(bda::kKeyboardFlags3, static_cast<std::uint8_t>(flags3 & ~kLastWasE1));
    if (code != 0x45) return;
    if (ReadData(bda::kShiftFlags2) & kHoldState) {
      EndHold();
    } else {
      HoldUntilNextKey();
    }
    return;
  }
  if (code == 0xE0) {
    WriteData(bda::kKeyboardFlags3, flags3 | kLastWasE0);
    return;
  }
  const bool extended = (flags3 & kLastWasE0) != 0;
  WriteData(bda::kKeyboardFlags3, static_cast<std::uint8_t>(flags3 & ~kLastWasE0));
  const bool release = (code & 0x80) != 0;
  const std::uint8_t scan = code & 0x7F;

  std::uint8_t shift = ReadData(bda::kShiftFlags);
  auto set_modifier = [&](std::uint8_t bit) {
    shift =
        release ? static_cast<std::uint8_t>(shift & ~bit) : static_cast<std::uint8_t>(shift | bit);
    WriteData(bda::kShiftFlags, shift);
  };
  switch (scan) {
    case 0x2A:
      if (!extended) set_modifier(kLeftShift);  // E0h 2Ah is the keyboard's fake shift
      return;
    case 0x36:
      if (!extended) set_modifier(kRightShift);
      return;
    case 0x1D:
      set_modifier(kCtrl);
      return;
    case 0x38:
      set_modifier(kAlt);
      return;
    case 0x3A:
      if (!release) WriteData(bda::kShiftFlags, shift ^ kCapsLock);
      return;
    case 0x45:
      return;  // Num Lock: the keypad stays in cursor mode
    default:
      break;
  }
  if (release) return;
  // While held, the shift keys above still count; any other key ends the hold and is gone.
  if (ReadData(bda::kShiftFlags2) & kHoldState) {
    EndHold();
    return;
  }
  // Ctrl with Scroll Lock, or with Pause (which then sends E0h 46h), is Ctrl-Break.
  if (scan == 0x46) {
    if (shift & kCtrl) CtrlBreak();
    return;
  }
  const KeyWords* words = TranslateKey(scan, extended);
  if (words == nullptr) return;
  std::uint16_t word = words->normal;
  if (shift & kAlt) {
    word = words->alt;
  } else if (shift & kCtrl) {
    word = words->ctrl;
  } else if (shift & (kLeftShift | kRightShift)) {
    word = words->shift;
  }
  // Caps Lock inverts the case of letters only.
  const std::uint8_t ascii = static_cast<std::uint8_t>(word);
  if ((shift & kCapsLock) && !(shift & (kAlt | kCtrl)) &&
      ((ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z'))) {
    word = static_cast<std::uint16_t>(word ^ 0x20);
  }
  if (word != 0) StoreKey(word);
}

void Bios::HoldUntilNextKey() {
  WriteData(bda::kShiftFlags2, ReadData(bda::kShiftFlags2) | kHoldState);
  if (machine_.logging()) machine_.Log("pause");
  // The wait is inside this handler, with interrupts enabled and its end of interrupt sent:
  // the program stays where the key interrupted it, the timer and its hooks run on, and the
  // next key's interrupt, nested in this one, ends the hold.
  while (ReadData(bda::kShiftFlags2) & kHoldState) {
    machine_.EnableInterrupts();
    machine_.IdleUntilNextEvent();
  }
}

void Bios::EndHold() {
  WriteData(bda::kShiftFlags2,
            static_cast<std::uint8_t>(ReadData(bda::kShiftFlags2) & ~kHoldState));
  if (machine_.logging()) machine_.Log("pause ends");
}

void Bios::StoreKey(std::uint16_t key_word) {
  const std::uint16_t tail = ReadDataWord(bda::kKeyboardTail);
  std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
  if (next >= ReadDataWord(bda::kKeyboardBufferStop))
    next = ReadDataWord(bda::kKeyboardBufferStart);
  if (next == ReadDataWord(bda::kKeyboardHead)) return;  // full: the key is lost
  WriteDataWord(tail, key_word);
  WriteDataWord(bda::kKeyboardTail, next);
  if (machine_.logging()) {
    char text[32];
    std::snprintf(text, sizeof text, "key %04Xh stored", key_word);
    machine_.Log(text);
  }
}

void Bios::CtrlBreak() {
  const std::uint16_t start = ReadDataWord(bda::kKeyboardBufferStart);
  WriteDataWord(bda::kKeyboardHead, start);
  WriteDataWord(bda::kKeyboardTail, start);
  WriteData(bda::kBreakFlag, 0x80);
  StoreKey(0x0000);
  Registers registers;
  machine_.CallInterrupt(0x1B, registers);
}

bool Bios::TakeKey(std::uint16_t& key_word, bool remove) {
  const std::uint16_t head = ReadDataWord(bda::kKeyboardHead);
  if (head == ReadDataWord(bda::kKeyboardTail)) return false;
  key_word = ReadDataWord(head);
  if (remove) {
    std::uint16_t next = static_cast<std::uint16_t>(head + 2);
    if (next >= ReadDataWord(bda::kKeyboardBufferStop))
      next = ReadDataWord(bda::kKeyboardBufferStart);
    WriteDataWord(bda::kKeyboardHead, next);
  }
  return true;
}

bool Bios::NextKey(bool standard, bool remove, std::uint16_t& key_word) {
  std::uint16_t word = 0;
  while (TakeKey(word, false)) {
    const std::optional<std::uint16_t> seen = standard ? StandardKeyWord(word) : word;
    if (!seen || remove) TakeKey(word, true);  // a key thrown away goes even from a peek
    if (seen) {
      key_word = *seen;
      return true;
    }
  }
  return false;
}

void Bios::KeyboardService(Registers& registers) {
  machine_.Advance(kBiosKeyboardServiceTime);
  const std::uint8_t function = registers.ah();
  switch (function) {
    case 0x00:
    case 0x10: {  // wait for a key and take it
      std::uint16_t word = 0;
      while (!NextKey(function == 0x00, true, word)) {
        // The BIOS waits with interrupts enabled, so ticks and keys go on arriving.
        machine_.EnableInterrupts();
        machine_.IdleUntilNextEvent();
      }
      registers.ax = word;
      break;
    }
    case 0x01:
    case 0x11: {  // is a key waiting? (zero flag clear and the key in AX if so)
      std::uint16_t word = 0;
      registers.zero = !NextKey(function == 0x01, false, word);
      if (!registers.zero) registers.ax = word;
      break;
    }
    case 0x02:
      registers.set_al(ReadData(bda::kShiftFlags));
      break;
    default:
      break;
  }
}

}  // namespace pc
