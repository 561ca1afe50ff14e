// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU's register block that software interrupts and far calls take and return, a real-mode
// address, and the program's routines that code addresses name.
#pragma once

#include <cstdint>

namespace pc {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t bp = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
  bool carry = false;
  bool zero = false;

  std::uint8_t al() const { return Low(ax); }
  std::uint8_t ah() const { return High(ax); }
  std::uint8_t bl() const { return Low(bx); }
  std::uint8_t bh() const { return High(bx); }
  std::uint8_t cl() const { return Low(cx); }
  std::uint8_t ch() const { return High(cx); }
  std::uint8_t dl() const { return Low(dx); }
  std::uint8_t dh() const { return High(dx); }
  void set_al(std::uint8_t value) { SetLow(ax, value); }
  void set_ah(std::uint8_t value) { SetHigh(ax, value); }
  void set_bl(std::uint8_t value) { SetLow(bx, value); }
  void set_bh(std::uint8_t value) { SetHigh(bx, value); }
  void set_cl(std::uint8_t value) { SetLow(cx, value); }
  void set_ch(std::uint8_t value) { SetHigh(cx, value); }
  void set_dl(std::uint8_t value) { SetLow(dx, value); }
  void set_dh(std::uint8_t value) { SetHigh(dx, value); }

 private:
  static std::uint8_t Low(std::uint16_t word) { return static_cast<std::uint8_t>(word); }
  static std::uint8_t High(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
  static void SetLow(std::uint16_t& word, std::uint8_t value) {
    word = static_cast<std::uint16_t>((word & 0xFF00) | value);
  }
  static void SetHigh(std::uint16_t& word, std::uint8_t value) {
    word = static_cast<std::uint16_t>((word & 0x00FF) | (value << 8));
  }
};

// A real-mode address.
struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  // Wrapped at 1 MiB, as on a PC without the A20 line.
  std::uint32_t linear() const {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & 0xFFFFF;
  }
  bool operator==(const FarPointer&) const = default;
};

// A routine of the program that an interrupt may enter.
using ProgramRoutine = void (*)(Registers& registers);

}  // namespace pc
