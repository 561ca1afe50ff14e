// SPDX-License-Identifier: GPL-2.0-or-later
// A UTF-8 text source turned into lines of code page 437 bytes, with every fault located.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cp437 {

struct EncodedText {
  std::vector<std::string> lines;   // code page 437 bytes, without line ends
  std::vector<std::string> errors;  // "line:column: message", both counted from 1, in characters
};

// Splits `utf8` into lines at LF (a CR just before it is dropped; a final LF ends the last line
// and starts none) and encodes each line. Lines that begin with '#' at the top of the source say
// what it is and are left out; fault positions still count them. Faults: bytes that are not UTF-8,
// a line of more than `max_characters` characters, a character code page 437 cannot show, a raw
// control character, and a glyph whose byte (0Ah, 0Dh, 1Ah) a reader of the text would take as a
// line or text end.
EncodedText EncodeText(std::string_view utf8, std::size_t max_characters);

}  // namespace cp437
