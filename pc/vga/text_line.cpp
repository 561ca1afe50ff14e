// SPDX-License-Identifier: GPL-2.0-or-later
// Text scan lines: character and attribute from planes 0 and 1 at the CRTC's address, the
// pattern byte from plane 2, 8 or 9 dots a cell with the line-graphics rule, cursor, underline,
// blink and the attribute controller's colours.
//
// Registers read: sequencer 03h (character maps A and B), CRTC 0Ah/0Bh/0Eh/0Fh (cursor shape,
// skew and location), CRTC 14h b0-4 (underline scan line), attribute 10h (b2 line graphics,
// b3 blink), attribute 13h (pixel panning) and the 16 colours.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "pc/vga/display_address.h"
#include "pc/vga/line_keys.h"
#include "pc/vga/line_renderer.h"

namespace pc {
namespace {

// For each pattern byte, all-ones for each set bit, leftmost dot in the first lane of the first
// four.
struct DotMasks {
  Pixels4 left;
  Pixels4 right;
};
constexpr std::array<DotMasks, 256> kDotMasks = [] {
  std::array<DotMasks, 256> masks{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    auto dot = [pattern](int index) { return ((pattern << index) & 0x80) ? ~0u : 0u; };
    masks[pattern] = {Pixels4{dot(0), dot(1), dot(2), dot(3)},
                      Pixels4{dot(4), dot(5), dot(6), dot(7)}};
  }
  return masks;
}();

// The same as eight bytes, leftmost dot in the lowest (the indexes are stored little-endian).
static_assert(std::endian::native == std::endian::little);
constexpr std::array<std::uint64_t, 256> kDotByteMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (int dot = 0; dot < 8; ++dot) {
      if ((pattern << dot) & 0x80) masks[pattern] |= std::uint64_t{0xFF} << (8 * dot);
    }
  }
  return masks;
}();

// One cell's eight dots: the pattern's set bits in the foreground, the rest in the background.
inline void DrawEightDots(std::uint32_t* dots, std::uint8_t pattern, const CellColours& colours) {
  const DotMasks& masks = kDotMasks[pattern];
  StorePixels4(dots, colours.background ^ (colours.difference & masks.left));
  StorePixels4(dots + 4, colours.background ^ (colours.difference & masks.right));
}
inline void DrawEightDots(std::uint8_t* dots, std::uint8_t pattern, const CellIndexes& indexes) {
  const std::uint64_t eight = indexes.background ^ (indexes.difference & kDotByteMasks[pattern]);
  std::memcpy(dots, &eight, sizeof eight);
}

std::uint32_t Foreground(const CellColours& colours) {
  return colours.background[0] ^ colours.difference[0];
}
std::uint8_t Foreground(const CellIndexes& indexes) {
  return static_cast<std::uint8_t>(indexes.background ^ indexes.difference);
}
std::uint32_t Background(const CellColours& colours) {
  return colours.background[0];
}
std::uint8_t Background(const CellIndexes& indexes) {
  return static_cast<std::uint8_t>(indexes.background);
}

CellColours MakeCell(std::uint32_t background, std::uint32_t foreground, const CellColours*) {
  return {Splat(background), Splat(foreground ^ background)};
}
CellIndexes MakeCell(std::uint32_t background, std::uint32_t foreground, const CellIndexes*) {
  constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
  return {background * kEveryByte, (foreground ^ background) * kEveryByte};
}

// The common cells, as pixels and as indexes: eight dots of the pattern and, with nine dots a
// cell, a ninth of the background, with the patterns for attribute bit 3 clear and set; with one
// map for both (kOneMap), no pattern waits on its attribute. The rest are drawn over afterwards, so
// that this loop stays short.
template <int kDots, bool kOneMap>
[[gnu::noinline]] void DrawCommonCells(const std::uint8_t* cells, int characters,
                                       const CellColours* colours, const CellIndexes* indexes,
                                       const std::uint8_t* patterns_clear,
                                       const std::uint8_t* patterns_set, std::uint32_t* out,
                                       std::uint8_t* __restrict index_out) {
  for (int column = 0; column < characters;
       ++column, cells += kTextCellBytes, out += kDots, index_out += kDots) {
    const std::uint8_t code = cells[0];
    const std::uint8_t attribute = cells[1];
    const std::uint8_t pattern =
        kOneMap ? patterns_set[code] : ((attribute & 0x08) ? patterns_set : patterns_clear)[code];
    // Locals, which the dot stores cannot be taken to overwrite.
    const CellColours cell = colours[attribute];
    const CellIndexes cell_indexes = indexes[attribute];
    DrawEightDots(out, pattern, cell);
    DrawEightDots(index_out, pattern, cell_indexes);
    if constexpr (kDots == 9) {
      out[8] = Background(cell);
      index_out[8] = Background(cell_indexes);
    }
  }
}

// What is drawn over a text line's common cells, in pixels or in indexes: the ninth dots of
// line-drawing characters, hidden blinking characters, the underline and the cursor.
template <class Cell, class Dot>
void DrawTextOverlays(const TextLineHeader& header, const std::uint8_t* cells, const Cell* colours,
                      const std::array<const std::uint8_t*, 2>& patterns, Dot* out) {
  const int dots = header.dots_per_character;
  const int characters = header.characters;
  auto draw_over = [&](int column, std::uint8_t pattern, bool ninth) {
    const Cell& cell = colours[cells[column * kTextCellBytes + 1]];
    Dot* const over = out + column * dots;
    DrawEightDots(over, pattern, cell);
    if (dots == 9) over[8] = ninth ? Foreground(cell) : Background(cell);
  };
  // The ninth dot repeats the eighth for the line-drawing characters.
  if (dots == 9 && (header.flags & kTextLineDrawingCharacters)) {
    for (int column = 0; column < characters; ++column) {
      const std::uint8_t* const over = cells + column * kTextCellBytes;
      if ((over[0] & 0xE0) == 0xC0 && (patterns[(over[1] >> 3) & 1][over[0]] & 0x01)) {
        out[column * 9 + 8] = Foreground(colours[over[1]]);
      }
    }
  }
  // Hidden blinking characters, the underline, and last the cursor, which covers either.
  const bool blinking_hidden = (header.flags & kTextBlinkHidden) != 0;
  const bool underline_line = (header.flags & kTextUnderlineLine) != 0;
  if (blinking_hidden || underline_line) {
    for (int column = 0; column < characters; ++column) {
      const std::uint8_t attribute = cells[column * kTextCellBytes + 1];
      if (blinking_hidden && (attribute & 0x80)) {
        draw_over(column, 0x00, false);
      } else if (underline_line && (attribute & 0x77) == 0x01) {
        draw_over(column, 0xFF, true);
      }
    }
  }
  if (header.cursor_column >= 0 && header.cursor_column < characters) {
    draw_over(header.cursor_column, 0xFF, true);
  }
}

// What the blink and line-graphics rules need to know of a line's cells.
struct CellSummary {
  std::uint8_t attributes_ored = 0;
  bool line_drawing_seen = false;
  void Add(const CellSummary& other) {
    attributes_ored |= other.attributes_ored;
    line_drawing_seen |= other.line_drawing_seen;
  }
};

// Packs `count` cells, `step` apart in the planes (kStep, if not 0), as code and attribute. Apart
// from the fetch, so that its running results stay in registers rather than on the stack; with
// the step known, the compiler can gather several cells at a time.
template <std::uint32_t kStep>
[[gnu::noinline]] CellSummary PackCells(const std::uint32_t* source, std::uint32_t step, int count,
                                        std::uint8_t* cells) {
  if constexpr (kStep != 0) step = kStep;
  std::uint32_t attributes_ored = 0;
  std::uint32_t line_drawing_seen = 0;
  for (int clock = 0; clock < count; ++clock) {
    const std::uint32_t cell = source[static_cast<std::size_t>(clock) * step];
    const auto code_and_attribute = static_cast<std::uint16_t>(cell);
    std::memcpy(cells + static_cast<std::size_t>(clock) * kTextCellBytes, &code_and_attribute,
                kTextCellBytes);
    attributes_ored |= cell;
    line_drawing_seen |= (cell & 0xE0) == 0xC0 ? 1u : 0u;
  }
  return {static_cast<std::uint8_t>(attributes_ored >> 8), line_drawing_seen != 0};
}

// Panning moves a 9-dot line by 1-8 dots for the values 0-7 and not at all for 8.
int PanDots(int panning, int dots_per_character) {
  if (dots_per_character == 9) return panning < 8 ? panning + 1 : 0;
  return panning & 7;
}

}  // namespace

std::size_t LineRenderer::FetchText(const LineIdentity& line, std::uint8_t* key) {
  const ScanLinePosition& position = line.position;
  const auto& crtc = registers_.crtc;
  const std::uint8_t mode = registers_.attribute[0x10];
  // Cleared up to the colours, which are copied whole (a cleared header would be a string store).
  TextLineHeader header;
  std::memset(&header, 0, offsetof(TextLineHeader, colours));
  header.colours = Colours16(line);
  header.kind = LineKind::kText;
  header.dots_per_character = (registers_.sequencer[1] & 0x01) ? 8 : 9;
  header.pan_dots =
      static_cast<std::uint8_t>(PanDots(position.pixel_panning, header.dots_per_character));
  const int fetched = line.characters + (header.pan_dots != 0 ? 1 : 0);
  header.characters = static_cast<std::uint16_t>(fetched);
  if (mode & 0x04) header.flags |= kTextLineGraphics;
  if (mode & 0x08) header.flags |= kTextBlinkEnabled;
  if (position.row_scan == (crtc[0x14] & 0x1F)) header.flags |= kTextUnderlineLine;

  header.cursor_column = -1;
  const int cursor_start = crtc[0x0A] & 0x1F;
  const int cursor_end = crtc[0x0B] & 0x1F;
  if ((crtc[0x0A] & 0x20) == 0 && position.cursor_phase_on && position.row_scan >= cursor_start &&
      position.row_scan <= cursor_end) {
    const int skew = (crtc[0x0B] >> 5) & 3;
    const int column =
        static_cast<std::uint16_t>(registers_.cursor_location() - position.row_start) + skew;
    if (column < fetched) header.cursor_column = static_cast<std::int16_t>(column);
  }

  const DisplayAddress addressing(registers_, position.row_scan);
  const std::uint32_t map_a_offset = registers_.character_map_a_offset();
  const std::uint32_t map_b_offset = registers_.character_map_b_offset();
  header.row_scan = static_cast<std::uint8_t>(position.row_scan & 31);
  font_map_a_.Update(memory_, map_a_offset);
  header.map_a_generation = font_map_a_.generation();
  if (map_b_offset != map_a_offset) {
    font_map_b_.Update(memory_, map_b_offset);
    header.map_b_generation = font_map_b_.generation();
  }
  std::uint8_t* const first_cell = key + sizeof header;
  const std::uint32_t* const planes = memory_.cells();
  std::uint32_t first = 0;
  std::uint32_t step = 0;
  CellSummary summary;
  if (addressing.EvenlySpaced(position.row_start, fetched, first, step)) {
    TextCellRun& run = text_cell_run_;
    const std::size_t cell_bytes = static_cast<std::size_t>(fetched) * kTextCellBytes;
    const TextCellRun::Source source{first, step, fetched, memory_.write_count()};
    if (run.valid && run.source == source) {
      std::memcpy(first_cell, run.cells.data(), cell_bytes);
      summary = {run.attributes_ored, run.line_drawing_seen};
    } else {
      // Word mode, as text modes are set, puts the cells two plane addresses apart.
      summary = step == 2 ? PackCells<2>(planes + first, step, fetched, first_cell)
                          : PackCells<0>(planes + first, step, fetched, first_cell);
      run.valid = true;
      run.source = source;
      run.attributes_ored = summary.attributes_ored;
      run.line_drawing_seen = summary.line_drawing_seen;
      std::memcpy(run.cells.data(), first_cell, cell_bytes);
    }
  } else {
    std::uint8_t* cell = first_cell;
    for (int clock = 0; clock < fetched; ++clock, cell += kTextCellBytes) {
      const std::uint32_t address =
          addressing.PlaneAddress(addressing.CounterAt(position.row_start, clock));
      summary.Add(PackCells<0>(planes + address, 0, 1, cell));
    }
  }
  // The blink phase matters only to a line with blinking characters on it.
  if ((header.flags & kTextBlinkEnabled) && (summary.attributes_ored & 0x80) &&
      !position.blink_phase_on) {
    header.flags |= kTextBlinkHidden;
  }
  if ((header.flags & kTextLineGraphics) && summary.line_drawing_seen) {
    header.flags |= kTextLineDrawingCharacters;
  }
  WriteHeader(header, key);
  return sizeof header + static_cast<std::size_t>(fetched) * kTextCellBytes;
}

template <class Cell>
const std::array<Cell, 256>& LineRenderer::TextCells<Cell>::For(
    const std::array<std::uint32_t, 16>& colours, std::uint8_t mask) {
  // Compared without stopping early: a call to memcmp would cost more than the 16 words.
  std::uint32_t differing_bits = 0;
  for (int index = 0; index < 16; ++index) differing_bits |= from[index] ^ colours[index];
  if (mask == background_mask && differing_bits == 0) return cells;
  background_mask = mask;
  from = colours;
  for (int attribute = 0; attribute < 256; ++attribute) {
    cells[attribute] = MakeCell(colours[(attribute >> 4) & mask], colours[attribute & 0x0F],
                                static_cast<const Cell*>(nullptr));
  }
  return cells;
}

void LineRenderer::RenderText(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes,
                              int width) {
  const TextLineHeader header = ReadHeader<TextLineHeader>(key);
  const std::uint8_t* const cells = key + sizeof header;
  const int drawn = header.characters * header.dots_per_character;
  const bool direct = header.pan_dots == 0 && drawn == width;
  std::uint32_t* const out = direct ? pixels : Scratch(drawn);
  std::uint8_t* const index_out = direct ? indexes : IndexScratch(drawn);
  const std::uint8_t background_mask = (header.flags & kTextBlinkEnabled) ? 0x07 : 0x0F;
  std::array<std::uint32_t, 16> entries{};
  std::copy(header.colours.indexes.begin(), header.colours.indexes.end(), entries.begin());

  // The patterns of this scan line, for attribute bit 3 clear and set.
  const std::uint8_t* const patterns_a = font_map_a_.Row(header.row_scan);
  const std::array<const std::uint8_t*, 2> patterns = {
      header.map_b_generation == 0 ? patterns_a : font_map_b_.Row(header.row_scan), patterns_a};
  const CellColours* const colours =
      text_cell_colours_.For(header.colours.pixels, background_mask).data();
  const CellIndexes* const indexes16 = text_cell_indexes_.For(entries, background_mask).data();
  const int characters = header.characters;
  // Both at once, so that each pattern is looked up once.
  if (header.dots_per_character == 9) {
    header.map_b_generation == 0
        ? DrawCommonCells<9, true>(cells, characters, colours, indexes16, patterns[0], patterns[1],
                                   out, index_out)
        : DrawCommonCells<9, false>(cells, characters, colours, indexes16, patterns[0], patterns[1],
                                    out, index_out);
  } else {
    header.map_b_generation == 0
        ? DrawCommonCells<8, true>(cells, characters, colours, indexes16, patterns[0], patterns[1],
                                   out, index_out)
        : DrawCommonCells<8, false>(cells, characters, colours, indexes16, patterns[0], patterns[1],
                                    out, index_out);
  }
  DrawTextOverlays(header, cells, colours, patterns, out);
  DrawTextOverlays(header, cells, indexes16, patterns, index_out);
  if (!direct) {
    CopyPanned(out, drawn, header.pan_dots, pixels, width);
    CopyPanned(index_out, drawn, header.pan_dots, indexes, width);
  }
}

}  // namespace pc
