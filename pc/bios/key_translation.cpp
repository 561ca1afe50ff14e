// SPDX-License-Identifier: GPL-2.0-or-later
// The key word table of the PC/AT keyboard BIOS with enhanced-keyboard extensions.
#include "pc/bios/key_translation.h"

#include <array>

namespace pc {
namespace {

// Builds two tables of key words at compile time, one for plain make codes and one for those
// behind E0h, and looks keys up in them by scan code. Entries never filled in stay all zero, which
// the lookup reports as null. A single zero word means that this shift state makes no key, and
// KeyboardInterrupt then stores nothing.
constexpr std::uint16_t Word(int scan, int ascii) {
  return static_cast<std::uint16_t>((scan << 8) | ascii);
}

// Ctrl gives the letter's place in the alphabet: scan 2Eh with 'c' makes 2E63h, 2E43h with Shift,
// 2E03h with Ctrl and 2E00h with Alt.
constexpr KeyWords Letter(int scan, char lower) {
  const int upper = lower - 'a' + 'A';
  return {Word(scan, lower), Word(scan, upper), Word(scan, lower - 'a' + 1), Word(scan, 0)};
}

constexpr std::array<KeyWords, 0x59> MakeMainTable() {
  std::array<KeyWords, 0x59> table{};
  table[0x01] = {Word(0x01, 0x1B), Word(0x01, 0x1B), Word(0x01, 0x1B), Word(0x01, 0)};
  const char digits_shifted[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    const int scan = 0x02 + i;
    // The row runs 1 to 9 and then 0, so i = 9 is scan 0Bh, digit '0', with Alt word 8100h.
    const int digit = i == 9 ? '0' : '1' + i;
    table[scan] = {Word(scan, digit), Word(scan, digits_shifted[i]), 0, Word(0x78 + i, 0)};
  }
  // These two follow the loop because it writes 0 to every digit's Ctrl word. 0300h has ASCII 0
  // but is not 0 as a word, so it is still stored.
  table[0x03].ctrl = Word(0x03, 0x00);
  table[0x07].ctrl = Word(0x07, 0x1E);
  table[0x0C] = {Word(0x0C, '-'), Word(0x0C, '_'), Word(0x0C, 0x1F), Word(0x82, 0)};
  table[0x0D] = {Word(0x0D, '='), Word(0x0D, '+'), 0, Word(0x83, 0)};
  table[0x0E] = {Word(0x0E, 0x08), Word(0x0E, 0x08), Word(0x0E, 0x7F), Word(0x0E, 0)};
  // The high byte need not be the key's own scan code: Ctrl and Alt give 94h and A5h, which
  // StandardKeyWord throws away as above 84h.
  table[0x0F] = {Word(0x0F, 0x09), Word(0x0F, 0), Word(0x94, 0), Word(0xA5, 0)};
  const char top_row[] = "qwertyuiop";
  for (int i = 0; i < 10; ++i) table[0x10 + i] = Letter(0x10 + i, top_row[i]);
  table[0x1A] = {Word(0x1A, '['), Word(0x1A, '{'), Word(0x1A, 0x1B), Word(0x1A, 0)};
  table[0x1B] = {Word(0x1B, ']'), Word(0x1B, '}'), Word(0x1B, 0x1D), Word(0x1B, 0)};
  table[0x1C] = {Word(0x1C, 0x0D), Word(0x1C, 0x0D), Word(0x1C, 0x0A), Word(0x1C, 0)};
  const char home_row[] = "asdfghjkl";
  for (int i = 0; i < 9; ++i) table[0x1E + i] = Letter(0x1E + i, home_row[i]);
  table[0x27] = {Word(0x27, ';'), Word(0x27, ':'), 0, Word(0x27, 0)};
  table[0x28] = {Word(0x28, '\''), Word(0x28, '"'), 0, Word(0x28, 0)};
  table[0x29] = {Word(0x29, '`'), Word(0x29, '~'), 0, Word(0x29, 0)};
  table[0x2B] = {Word(0x2B, '\\'), Word(0x2B, '|'), Word(0x2B, 0x1C), Word(0x2B, 0)};
  const char bottom_row[] = "zxcvbnm";
  for (int i = 0; i < 7; ++i) table[0x2C + i] = Letter(0x2C + i, bottom_row[i]);
  table[0x33] = {Word(0x33, ','), Word(0x33, '<'), 0, Word(0x33, 0)};
  table[0x34] = {Word(0x34, '.'), Word(0x34, '>'), 0, Word(0x34, 0)};
  table[0x35] = {Word(0x35, '/'), Word(0x35, '?'), 0, Word(0x35, 0)};
  table[0x37] = {Word(0x37, '*'), Word(0x37, '*'), Word(0x96, 0), Word(0x37, 0)};
  table[0x39] = {Word(0x39, ' '), Word(0x39, ' '), Word(0x39, ' '), Word(0x39, ' ')};
  for (int i = 0; i < 10; ++i) {
    // For the last key, i = 9, the words are 4400h, 5D00h, 6700h and 7100h.
    table[0x3B + i] = {Word(0x3B + i, 0), Word(0x54 + i, 0), Word(0x5E + i, 0), Word(0x68 + i, 0)};
  }
  // The keypad with Num Lock off: cursor functions, digits with Shift.
  table[0x47] = {Word(0x47, 0), Word(0x47, '7'), Word(0x77, 0), 0};
  table[0x48] = {Word(0x48, 0), Word(0x48, '8'), Word(0x8D, 0), 0};
  // The Ctrl word 8400h is the highest scan code that StandardKeyWord lets through; the keypad's
  // 8Dh to 93h reach only functions 10h and 11h.
  table[0x49] = {Word(0x49, 0), Word(0x49, '9'), Word(0x84, 0), 0};
  table[0x4A] = {Word(0x4A, '-'), Word(0x4A, '-'), Word(0x8E, 0), Word(0x4A, 0)};
  table[0x4B] = {Word(0x4B, 0), Word(0x4B, '4'), Word(0x73, 0), 0};
  table[0x4C] = {Word(0x4C, 0), Word(0x4C, '5'), Word(0x8F, 0), 0};
  table[0x4D] = {Word(0x4D, 0), Word(0x4D, '6'), Word(0x74, 0), 0};
  table[0x4E] = {Word(0x4E, '+'), Word(0x4E, '+'), Word(0x90, 0), Word(0x4E, 0)};
  table[0x4F] = {Word(0x4F, 0), Word(0x4F, '1'), Word(0x75, 0), 0};
  table[0x50] = {Word(0x50, 0), Word(0x50, '2'), Word(0x91, 0), 0};
  table[0x51] = {Word(0x51, 0), Word(0x51, '3'), Word(0x76, 0), 0};
  table[0x52] = {Word(0x52, 0), Word(0x52, '0'), Word(0x92, 0), 0};
  table[0x53] = {Word(0x53, 0), Word(0x53, '.'), Word(0x93, 0), 0};
  // The codes of this key and the next interleave, 85h and 86h, 87h and 88h, and so on, all above
  // 84h.
  table[0x57] = {Word(0x85, 0), Word(0x87, 0), Word(0x89, 0), Word(0x8B, 0)};
  table[0x58] = {Word(0x86, 0), Word(0x88, 0), Word(0x8A, 0), Word(0x8C, 0)};
  return table;
}

// The grey keys of the enhanced keyboard, which arrive behind an E0h prefix.
constexpr std::array<KeyWords, 0x54> MakeExtendedTable() {
  std::array<KeyWords, 0x54> table{};
  // E0h in the high byte marks these two keys; StandardKeyWord turns E00Dh back into 1C0Dh and
  // E02Fh into 352Fh.
  table[0x1C] = {Word(0xE0, 0x0D), Word(0xE0, 0x0D), Word(0xE0, 0x0A), Word(0xA6, 0)};
  table[0x35] = {Word(0xE0, '/'), Word(0xE0, '/'), Word(0x95, 0), Word(0xA4, 0)};
  struct Grey {
    int scan, ctrl, alt;
  };
  constexpr Grey greys[] = {{0x47, 0x77, 0x97}, {0x48, 0x8D, 0x98}, {0x49, 0x84, 0x99},
                            {0x4B, 0x73, 0x9B}, {0x4D, 0x74, 0x9D}, {0x4F, 0x75, 0x9F},
                            {0x50, 0x91, 0xA0}, {0x51, 0x76, 0xA1}, {0x52, 0x92, 0xA2},
                            {0x53, 0x93, 0xA3}};
  for (const Grey& grey : greys) {
    // Here the mark is in the low byte: 48E0h becomes 4800h for the standard functions, the same
    // as the keypad key. The Alt words carry no mark.
    table[grey.scan] = {Word(grey.scan, 0xE0), Word(grey.scan, 0xE0), Word(grey.ctrl, 0xE0),
                        Word(grey.alt, 0)};
  }
  return table;
}

constexpr auto kMainTable = MakeMainTable();
constexpr auto kExtendedTable = MakeExtendedTable();

}  // namespace

const KeyWords* TranslateKey(std::uint8_t scan_code, bool extended) {
  const auto& table = extended ? kExtendedTable.data() : kMainTable.data();
  const std::size_t size = extended ? kExtendedTable.size() : kMainTable.size();
  // The tables differ in length, so the bound must come from the chosen one: 57h is valid in the
  // main table but past the end of the extended one.
  if (scan_code >= size) return nullptr;
  const KeyWords& words = table[scan_code];
  // One nonzero word is enough for a result, so the caller must still check the word it picks.
  if (words.normal == 0 && words.shift == 0 && words.ctrl == 0 && words.alt == 0) return nullptr;
  return &words;
}

}  // namespace pc
