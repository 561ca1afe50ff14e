// SPDX-License-Identifier: GPL-2.0-or-later
// Draws one scan line in two steps: a fetch gathers everything the line's pixels depend on
// (memory bytes, colours, cursor and blink state) into a key, and a render turns a key into
// pixels. Equal keys give equal pixels, which is what lets a frame reuse earlier lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pc/vga/dac.h"
#include "pc/vga/font_rows.h"
#include "pc/vga/line_identity.h"
#include "pc/vga/planar_memory.h"
#include "pc/vga/vga_registers.h"

namespace pc {

// The largest key: a header and 257 character clocks (one more for panning) of four bytes.
inline constexpr std::size_t kMaxLineKeyBytes = 1152;

// Four pixels in one vector register (GCC's and clang's vector extensions): a render writes a
// row 16 bytes at a time without intrinsics of one instruction set.
typedef std::uint32_t Pixels4 __attribute__((vector_size(16)));
inline Pixels4 Splat(std::uint32_t pixel) {
  return Pixels4{pixel, pixel, pixel, pixel};
}
inline void StorePixels4(std::uint32_t* pixels, Pixels4 four) {
  std::memcpy(pixels, &four, sizeof four);
}

// The attribute controller's 16 colours as pixels and as the DAC entries they show (the PEL mask
// applied), as a key holds them: keys equal in these give equal pixels and equal indexes.
struct SixteenColours {
  std::array<std::uint32_t, 16> pixels;
  std::array<std::uint8_t, 16> indexes;
  bool operator==(const SixteenColours&) const = default;
};
static_assert(sizeof(SixteenColours) == 80);

// A text attribute's background as four dots and the difference to its foreground.
struct CellColours {
  Pixels4 background;
  Pixels4 difference;
};
// The same for its DAC entries, as eight one-byte dots.
struct CellIndexes {
  std::uint64_t background;
  std::uint64_t difference;
};

// Copies the visible part of a panned line and blanks what the fetch did not reach.
template <class Dot>
void CopyPanned(const Dot* drawn, int drawn_count, int pan_dots, Dot* dots, int width) {
  const int available = std::max(0, std::min(width, drawn_count - pan_dots));
  std::copy(drawn + pan_dots, drawn + pan_dots + available, dots);
  std::fill(dots + available, dots + width, Dot{0});
}

enum class LineKind : std::uint8_t { kBlank = 1, kText, kGraphics256, kGraphics16 };

// Its definition is spread over three files:
//   line_renderer.cpp  which kind of line to fetch, blank lines, the attribute colours, rendering
//   text_line.cpp      text lines, fetch and render: cells, fonts, cursor, underline, blink
//   graphics_line.cpp  graphics lines, fetch and render: 256-colour and 16-colour
class LineRenderer {
 public:
  LineRenderer(const VgaRegisters& registers, const PlanarMemory& memory, Dac& dac)
      : registers_(registers), memory_(memory), dac_(dac) {}

  // Fills `key` for the line of `line` and returns its length.
  std::size_t Fetch(const LineIdentity& line, std::span<std::uint8_t, kMaxLineKeyBytes> key);
  // Writes the `width` pixels of a key fetched a moment ago, and the DAC entry each was drawn
  // from.
  void Render(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes, int width);
  // Whether a key fetched under another palette, its memory and registers those of `line`,
  // would be fetched the same now: true for a text or 16-colour key whose 16 colours the palette
  // still gives. (Raster effects rewrite the palette every line, and a line is then only its
  // colours.)
  // `colours_fingerprint` is the key's ColoursFingerprint: checked first, it spares reading a
  // stored key that the cache has mostly lost.
  bool SameUnderThisPalette(const std::uint8_t* key, std::uint64_t colours_fingerprint,
                            const LineIdentity& line);
  // A hash of a text or 16-colour key's colours; 0 for a key that no other palette keeps.
  std::uint64_t ColoursFingerprint(const std::uint8_t* key) const;
  // Forgets what it remembers of lines fetched before (the fonts' rows, the 16 colours, the last
  // run of cells): they follow from the registers, palette and memory, whose versions go back
  // when a checkpoint is loaded.
  void MarkEmpty() {
    font_map_a_.MarkEmpty();
    font_map_b_.MarkEmpty();
    colours16_valid_ = false;
    indexes16_valid_ = false;
    text_cell_colours_.background_mask = 0;
    text_cell_indexes_.background_mask = 0;
    text_cell_run_.valid = false;
  }

 private:
  std::size_t FetchBlank(std::uint32_t colour, std::uint8_t index, std::uint8_t* key) const;
  std::size_t FetchText(const LineIdentity& line, std::uint8_t* key);
  std::size_t FetchGraphics(const LineIdentity& line, bool eight_bit, std::uint8_t* key);
  // The cells of a text line's 16 colours (CellColours or CellIndexes), made again only when
  // those change.
  template <class Cell>
  struct TextCells {
    std::array<Cell, 256> cells{};
    std::array<std::uint32_t, 16> from{};
    std::uint8_t background_mask = 0;  // 0 until the first text line
    const std::array<Cell, 256>& For(const std::array<std::uint32_t, 16>& colours,
                                     std::uint8_t mask);
  };
  void RenderText(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes, int width);
  void RenderGraphics256(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes,
                         int width);
  void RenderGraphics16(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes,
                        int width);
  // The attribute controller's 16 colours: palette, plane enable, colour select, PEL mask and
  // DAC. Resolved once for all the lines under one version of registers and palette.
  const SixteenColours& Colours16(const LineIdentity& line);

  // Where a panned line's pixels and indexes are drawn before the visible part is copied out.
  std::uint32_t* Scratch(std::size_t pixel_count);
  std::uint8_t* IndexScratch(std::size_t dot_count);

  const VgaRegisters& registers_;
  const PlanarMemory& memory_;
  Dac& dac_;
  std::vector<std::uint32_t> scratch_;
  std::vector<std::uint8_t> index_scratch_;
  // The patterns of the character maps for attribute bit 3 set (A) and clear (B).
  FontRows font_map_a_;
  FontRows font_map_b_;
  SixteenColours colours16_{};
  std::uint64_t colours16_registers_ = 0;
  std::uint64_t colours16_palette_ = 0;
  // Their DAC indexes, which hold while only the palette changes (raster effects).
  std::array<std::uint8_t, 16> indexes16_{};
  std::uint64_t indexes16_registers_ = 0;
  bool indexes16_valid_ = false;
  std::uint64_t colours16_fingerprint_ = 0;
  TextCells<CellColours> text_cell_colours_;
  TextCells<CellIndexes> text_cell_indexes_;
  // The last evenly spaced run of text cells fetched, as a key holds them, for the other scan
  // lines of its character row: good while memory has not been written since.
  struct TextCellRun {
    struct Source {
      std::uint32_t first = 0;  // plane address
      std::uint32_t step = 0;
      int count = 0;
      std::uint64_t write_count = 0;  // the memory's
      bool operator==(const Source&) const = default;
    };
    bool valid = false;
    Source source;
    std::uint8_t attributes_ored = 0;
    bool line_drawing_seen = false;
    std::array<std::uint8_t, 2 * 257> cells{};  // code and attribute of up to 257 clocks
  };
  TextCellRun text_cell_run_;
  bool colours16_valid_ = false;
};

}  // namespace pc
