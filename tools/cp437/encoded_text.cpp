// SPDX-License-Identifier: GPL-2.0-or-later
// Decodes UTF-8 with iconv and maps each character through the code page 437 table.
#include "tools/cp437/encoded_text.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "tools/cp437/code_page.h"

namespace cp437 {
namespace {

// Decodes one line; on bytes that are not UTF-8 returns the characters before them and sets
// `invalid`.
std::u32string DecodeUtf8(std::string_view line, bool* invalid) {
  *invalid = false;
  std::u32string characters;
  if (line.empty()) return characters;
  // Naming the little-endian form fixes the byte order on any host and keeps a byte order mark out
  // of the output; the loop that joins the bytes relies on both.
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv cannot convert from UTF-8 on this system");
  }
  std::string input(line);
  // A UTF-8 character has at least one byte and becomes four, so the output cannot run out of
  // room. A failure of iconv below therefore means malformed or cut-off input.
  std::string output(input.size() * 4, '\0');
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  // iconv stops at the first bad sequence and moves `out_left` past what it has converted, so the
  // characters before the fault are kept.
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    *invalid = true;
  }
  iconv_close(converter);
  const std::size_t decoded_bytes = output.size() - out_left;
  // The bytes C3 A9, for example, come out as E9 00 00 00 and are joined to U+00E9.
  for (std::size_t i = 0; i + 3 < decoded_bytes; i += 4) {
    const auto byte = [&](std::size_t k) {
      // Going through unsigned char stops a byte above 7Fh from being sign-extended into the upper
      // bits.
      return static_cast<char32_t>(static_cast<unsigned char>(output[i + k]));
    };
    characters.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
  }
  return characters;
}

std::string CodePointName(char32_t code_point) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(code_point));
  return name.data();
}

// Why `code_point` cannot stand in a line, or nothing when `byte` is set to its code.
std::optional<std::string> EncodeCharacter(char32_t code_point, std::uint8_t* byte) {
  // Tested before the table lookup so that a raw control character gets advice on what to write,
  // not the plain message for an unmapped character.
  if (code_point < 0x20 || code_point == 0x7F) {
    return "control character " + CodePointName(code_point) +
           "; write the glyph it should show instead";
  }
  const std::optional<std::uint8_t> code = ByteFor(code_point);
  if (!code) {
    return CodePointName(code_point) + " has no code page 437 character";
  }
  // These bytes come from ordinary glyphs: U+25D9 is 0Ah and U+266A is 0Dh in code page 437.
  if (*code == 0x0A || *code == 0x0D) {
    return CodePointName(code_point) + " would be byte " + (*code == 0x0A ? "0Ah" : "0Dh") +
           ", which ends a line of a code page 437 text";
  }
  if (*code == 0x1A) {
    return CodePointName(code_point) + " would be byte 1Ah, which ends a code page 437 text";
  }
  *byte = *code;
  return std::nullopt;
}

// Adds a line even when it has faults, with the faulty characters left out, so `lines` is complete
// only when `errors` is empty.
void EncodeLine(std::string_view utf8, std::size_t line_number, std::size_t max_characters,
                EncodedText* text) {
  const auto report = [&](std::size_t column, const std::string& message) {
    text->errors.push_back(std::to_string(line_number) + ":" + std::to_string(column) + ": " +
                           message);
  };
  bool invalid = false;
  const std::u32string characters = DecodeUtf8(utf8, &invalid);
  std::string bytes;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    std::uint8_t byte = 0;
    if (const auto fault = EncodeCharacter(characters[i], &byte)) {
      report(i + 1, *fault);
    } else {
      bytes += static_cast<char>(byte);
    }
  }
  // The bad bytes follow the characters that were decoded: after five good ones the fault is at
  // column 6.
  if (invalid) report(characters.size() + 1, "bytes that are not UTF-8");
  // A line of exactly `max_characters` passes. With a limit of 80, a line of 82 is reported at
  // column 81, the first that does not fit.
  if (characters.size() > max_characters) {
    report(max_characters + 1, "line has " + std::to_string(characters.size()) +
                                   " characters; at most " + std::to_string(max_characters) +
                                   " fit");
  }
  text->lines.push_back(std::move(bytes));
}

}  // namespace

EncodedText EncodeText(std::string_view utf8, std::size_t max_characters) {
  EncodedText text;
  std::size_t line_number = 0;
  bool in_header = true;
  while (!utf8.empty()) {
    const std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    // A CR at the very end of a text without a final LF stays in the line and is then reported as
    // a control character.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    ++line_number;
    // Once false this stays false, so a later line that begins with '#' is text. The lines "# a",
    // "x", "# b" give "x" and "# b", numbered 2 and 3. An empty line ends the header as well and
    // is encoded.
    in_header = in_header && line.starts_with('#');
    if (!in_header) EncodeLine(line, line_number, max_characters, &text);
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
  }
  return text;
}

}  // namespace cp437
