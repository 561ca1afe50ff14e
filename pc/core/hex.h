// SPDX-License-Identifier: GPL-2.0-or-later
// Numbers in hexadecimal for the machine's log and messages, as a DOS debugger shows them.
#pragma once

#include <cstdio>
#include <string>

namespace pc {

// `value` in upper-case hexadecimal digits, at least `digits` of them (leading zeros).
inline std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace pc
