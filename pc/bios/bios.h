// SPDX-License-Identifier: GPL-2.0-or-later
// The system BIOS: the power-on state of the data area and vectors, the timer tick (int 08h,
// with the user hook int 1Ch), the keyboard (int 09h and the services of int 16h) and Ctrl-Break
// (int 1Bh), and the Pause key's hold. The video BIOS (int 10h) belongs to the display adapter.
//
// Sources: the IBM PC/AT Technical Reference (its BIOS listing: the timer tick, int 09h, the
// Pause hold, Ctrl-Break), the IBM PS/2 and PC BIOS Interface Technical Reference (int 16h with
// the enhanced keyboard's functions 10h-12h, the data area at 0040h) and Ralf Brown's Interrupt
// List for the same interrupts and fields. Left and right Ctrl and Alt share one bit each of the
// shift flags (0040:0017h); the separate bits of 0040:0018h and 0040:0096h are not kept.
#pragma once

#include <cstdint>

#include "pc/core/devices.h"
#include "pc/core/registers.h"
#include "pc/core/time.h"

namespace pc {

class Machine;

// Where the BIOS's code lives (the addresses of the IBM PC/AT BIOS).
inline constexpr std::uint16_t kBiosSegment = 0xF000;
inline constexpr FarPointer kBiosTimerEntry{kBiosSegment, 0xFEA5};
inline constexpr FarPointer kBiosKeyboardEntry{kBiosSegment, 0xE987};
inline constexpr FarPointer kBiosKeyboardServicesEntry{kBiosSegment, 0xE82E};
inline constexpr FarPointer kBiosVideoEntry{kBiosSegment, 0xF065};
inline constexpr FarPointer kBiosDummyReturn{kBiosSegment, 0xFF53};

// Machine time the BIOS's handlers take beside their port accesses.
inline constexpr Picoseconds kBiosTimerHandlerTime = Microseconds(15);
inline constexpr Picoseconds kBiosKeyboardHandlerTime = Microseconds(20);
inline constexpr Picoseconds kBiosKeyboardServiceTime = Microseconds(5);

// Its definition is spread over two files:
//   bios.cpp           power-on state, the data area's accessors, the timer tick
//   keyboard_bios.cpp  int 09h, int 16h, Ctrl-Break and the Pause key's hold
class Bios : public Component {
 public:
  explicit Bios(Machine& machine);

  // All the BIOS keeps is in its data area and the vectors, in memory.
  void SerializeState(StateSerializer& /*state*/) override {}

 private:
  void TimerTick();
  void KeyboardInterrupt();
  void KeyboardService(Registers& registers);
  // The Pause key: waits in the keyboard interrupt until a key other than a shift key.
  void HoldUntilNextKey();
  void EndHold();
  void StoreKey(std::uint16_t key_word);
  void CtrlBreak();
  bool TakeKey(std::uint16_t& key_word, bool remove);
  // The next key that a function of int 16h sees (`standard` for AH=00h and 01h, which throw
  // away on the way the keys they do not know); taken from the buffer if `remove`.
  bool NextKey(bool standard, bool remove, std::uint16_t& key_word);

  std::uint8_t ReadData(std::uint16_t offset) const;
  void WriteData(std::uint16_t offset, std::uint8_t value);
  std::uint16_t ReadDataWord(std::uint16_t offset) const;
  void WriteDataWord(std::uint16_t offset, std::uint16_t value);

  Machine& machine_;
};

}  // namespace pc
