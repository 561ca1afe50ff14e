// SPDX-License-Identifier: GPL-2.0-or-later
// Pattern cells: note names, key off, effects the player knows, and instrument changes.
#include "tools/song_compiler/pattern_cell.h"

#include <array>
#include <cstdio>

#include "tools/song_compiler/text_tokens.h"

namespace song_compiler {
namespace {

// Turns the text of one pattern column into the note and effect bytes of a cell, or into an
// instrument name that is resolved later. ParsePatternCell splits the text into words, tries the
// instrument form first and then reads the note and the effect, returning a message at the first
// problem. The result is reset at the start but may already hold a note when the effect is
// refused, so it is meaningful only if the message is empty.
constexpr std::string_view NoNote = "---";
constexpr std::string_view KeyOff = "off";
constexpr std::string_view NoEffect = "..";

constexpr std::string_view KnownEffects =
    "01 break, 03 fade in, 05/06 percussion on/off, 1x/2x slide up/down, 6x feedback, "
    "Ax/Bx carrier/modulator level, Cx volume, Dx jump, Fx speed";

std::string HexByte(int value) {
  // Room for two digits and the terminating zero, enough for values up to FFh.
  std::array<char, 3> text{};
  std::snprintf(text.data(), text.size(), "%02X", value);
  return text.data();
}

// The effects that the player acts on; the others it ignores, so they can only be mistakes.
std::string CheckEffect(int effect) {
  const int kind = effect >> 4;
  const int operand = effect & 0x0F;
  bool known = false;
  switch (kind) {
    // In this group the low digit selects the effect, so each one is listed: 03 passes and 04 does
    // not. In the groups below the low digit is an operand, and all sixteen values pass.
    case 0x0:
      known = operand == 0 || operand == 1 || operand == 3 || operand == 5 || operand == 6;
      break;
    case 0x1:
    case 0x2:
    case 0x6:
    case 0xA:
    case 0xB:
    case 0xC:
    case 0xD:
    case 0xF:
      known = true;
      break;
    default:
      break;
  }
  if (known) return {};
  return "effect " + HexByte(effect) +
         " does nothing in the player (known: " + std::string(KnownEffects) + ")";
}

}  // namespace

// "C-4" gives 4 * 12 + 0 = 48 and "F#2" gives 2 * 12 + 6 = 30. Letters must be upper case.
int NoteByteFromName(std::string_view name) {
  if (name.size() != 3) return 0;
  static constexpr std::string_view Letters = "CDEFGAB";
  static constexpr std::array<int, 7> LetterSemitones = {0, 2, 4, 5, 7, 9, 11};
  const auto letter = Letters.find(name[0]);
  if (letter == std::string_view::npos) return 0;
  int semitone = LetterSemitones[letter];
  if (name[1] == '#') {
    // E# and B# are not written: they are F and C.
    if (name[0] == 'E' || name[0] == 'B') return 0;
    ++semitone;
  } else if (name[1] != '-') {
    return 0;
  }
  if (name[2] < '0' || name[2] > '8') return 0;
  const int note_byte = (name[2] - '0') * 12 + semitone;
  // C-0 comes out as 0, the byte for no note, and is refused. C-8 gives 96, the highest note byte,
  // so it is the only name accepted in octave 8.
  return note_byte >= 1 && note_byte <= 96 ? note_byte : 0;
}

std::string ParsePatternCell(std::string_view text, PatternCell& result) {
  result = {};
  const auto words = SplitWords(text);
  if (words.size() == 1 && words[0].starts_with('@')) {
    result.instrument_name = std::string(words[0].substr(1));
    if (result.instrument_name.empty()) return "'@' must be followed by an instrument name";
    // The effect byte stays 0 here; the name alone says which instrument is meant.
    result.cell.note = InstrumentChangeNote;
    return {};
  }
  if (words.size() != 2) {
    return "expected 'NOTE EFFECT' (like 'C-4 ..', '--- F1', 'off ..') or '@instrument', not '" +
           std::string(text) + "'";
  }
  const std::string_view note = words[0];
  if (note == NoNote) {
    result.cell.note = 0;
  } else if (note == KeyOff) {
    result.cell.note = KeyOffNote;
  } else if (const int note_byte = NoteByteFromName(note); note_byte != 0) {
    result.cell.note = static_cast<std::uint8_t>(note_byte);
  } else {
    return "'" + std::string(note) +
           "' is not a note: expected C#0 to C-8 written like C-4 or F#2, '---' or 'off'";
  }
  const std::string_view effect = words[1];
  // The reset at the top has already left the effect byte at 0.
  if (effect == NoEffect) return {};
  const auto effect_byte = ParseHexByte(effect);
  if (!effect_byte) {
    return "'" + std::string(effect) + "' is not an effect: expected two hex digits or '..'";
  }
  if (std::string error = CheckEffect(*effect_byte); !error.empty()) return error;
  result.cell.effect = static_cast<std::uint8_t>(*effect_byte);
  return {};
}

}  // namespace song_compiler
