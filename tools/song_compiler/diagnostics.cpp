// SPDX-License-Identifier: GPL-2.0-or-later
// Formats the collected song source errors the way compilers do, so editors can jump to them.
#include "tools/song_compiler/diagnostics.h"

#include <algorithm>

namespace song_compiler {

void Diagnostics::Print(std::ostream& out) const {
  // Some errors are found only when a block ends; the reader wants them in file order.
  std::vector<Diagnostic> sorted = errors_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  for (const Diagnostic& error : sorted) {
    out << file_name_;
    if (error.line > 0) out << ':' << error.line;
    out << ": error: " << error.message << '\n';
  }
}

}  // namespace song_compiler
