// SPDX-License-Identifier: GPL-2.0-or-later
// Loading, drawing and releasing glyphs.
#include "program/intro/glyph_fonts.h"

#include <cstring>

#include "pc/program_interface/heap.h"
#include "program/display/mode256.h"

// Parses a font blob into heap bitmaps with their sizes, and draws texts from them with a pen that
// moves right by each glyph's width plus one pixel. The bitmap and size arrays share one index and
// change together on loading. There is one table, so one font is in use at a time: load, draw,
// free, then load the next. Loading overwrites an entry's pointer without releasing the old block,
// which is why the freeing comes first.
std::array<std::uint8_t*, kGlyphCount> GlyphBitmaps;
std::array<GlyphInfo, kGlyphCount> GlyphTable;

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kCapitalA = 65;

bool HasEntry(std::uint8_t code) {
  return code >= kFirstGlyphCode && code <= kLastGlyphCode;
}
// There is no range check here; the caller makes sure of the code first, since 31 would give index
// -1.
GlyphInfo& Info(std::uint8_t code) {
  return GlyphTable[code - kFirstGlyphCode];
}

}  // namespace

void ClearGlyphState() {
  GlyphBitmaps = {};
  GlyphTable = {};
}

// After the header, which is skipped unread, each record is code, width, height and then width x
// height pixel bytes. One or two bytes left at the end are ignored.
void LoadGlyphFont(std::span<const std::uint8_t> blob) {
  std::size_t p = kHeaderSize;
  while (p + 3 <= blob.size()) {
    const std::uint8_t code = blob[p];
    const std::uint8_t width = blob[p + 1];
    const std::uint8_t height = blob[p + 2];
    p += 3;
    const std::size_t size = static_cast<std::size_t>(width) * height;
    // The built-in blobs hold codes 32-93 only; a record outside the table is passed over.
    if (HasEntry(code) && p + size <= blob.size()) {
      std::uint8_t* bitmap = pc::GetMem(size);
      std::memcpy(bitmap, blob.data() + p, size);
      GlyphBitmaps[code - kFirstGlyphCode] = bitmap;
      Info(code) = {width, height, 1};
    }
    // This also runs for a record that was passed over, so that p lands on the next record's code.
    p += size;
  }
  // A font without a space gets a blank one the size of its letter A. Its zero pixels draw
  // nothing, but DrawText needs the width.
  if (Info(kSpace).loaded != 1) {
    const GlyphInfo letter = Info(kCapitalA);
    const std::size_t size = static_cast<std::size_t>(letter.width) * letter.height;
    std::uint8_t* bitmap = pc::GetMem(size);
    std::memset(bitmap, 0, size);
    GlyphBitmaps[kSpace - kFirstGlyphCode] = bitmap;
    Info(kSpace) = {letter.width, letter.height, 1};
  }
}

void DrawGlyph(std::uint16_t x, std::uint16_t y, std::uint8_t code) {
  if (!HasEntry(code)) return;
  const GlyphInfo info = Info(code);
  const std::uint8_t* bitmap = GlyphBitmaps[code - kFirstGlyphCode];
  if (bitmap == nullptr) return;  // a released entry keeps its size but has no pixels
  for (int row = 0; row < info.height; ++row) {
    for (int column = 0; column < info.width; ++column) {
      // Pixels are stored row by row: in a glyph 8 wide, column 2 of row 3 is byte 3 * 8 + 2 = 26.
      const std::uint8_t pixel = bitmap[row * info.width + column];
      if (pixel != 0) {
        PutPixel256(static_cast<std::uint16_t>(x + column), static_cast<std::uint16_t>(y + row),
                    pixel);
      }
    }
  }
}

// With an A 8 wide, " A" from x = 30 moves the pen to 39, draws the A there and leaves the pen at
// 48. Codes outside the table, lower-case letters among them, are dropped without moving the pen.
void DrawText(std::uint16_t x, std::uint16_t y, std::string_view text) {
  std::uint16_t pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    if (!HasEntry(code)) continue;
    if (code == kSpace) {
      // A space moves the pen by the width of the character after it; where that character has
      // no entry (or there is none), by the space's own width.
      const auto next = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : kSpace;
      const std::uint8_t width = HasEntry(next) ? Info(next).width : Info(kSpace).width;
      pen = static_cast<std::uint16_t>(pen + width + 1);
      continue;
    }
    DrawGlyph(pen, y, code);
    pen = static_cast<std::uint16_t>(pen + Info(code).width + 1);
  }
}

// The block size is worked out again from width and height, so these must not change while a
// bitmap is loaded. Clearing the pointer and the flag makes a second call harmless.
void FreeGlyphs() {
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    GlyphInfo& info = GlyphTable[code - kFirstGlyphCode];
    if (info.loaded == 1) {
      pc::FreeMem(GlyphBitmaps[code - kFirstGlyphCode],
                  static_cast<std::size_t>(info.width) * info.height);
      GlyphBitmaps[code - kFirstGlyphCode] = nullptr;
      info.loaded = 0;
    }
  }
}
