// The code page 437 repertoire: which Unicode character each of the 256 codes looks like.
#pragma once

namespace font8x16 {

// Code 00h gives U+0000 (shown blank) and FFh U+00A0 (no-break space); 01h-1Fh and 7Fh give
// the graphic symbols that the text mode shows for them, not control characters.
char32_t CodePage437ToUnicode(int code);

}  // namespace font8x16
