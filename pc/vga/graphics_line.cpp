// SPDX-License-Identifier: GPL-2.0-or-later
// Graphics scan lines: four plane bytes a character clock at the CRTC's address, shown as four
// 8-bit pixels two dots wide (attribute 10h b6) or as eight 4-bit pixels through the attribute
// palette.
//
// Registers read: attribute 10h b6 (8-bit pixels), attribute 13h (pixel panning: 0-7 dots, in
// 8-bit mode 0-3 pixels for the values 0, 2, 4, 6), the 16 colours or the DAC, PEL mask.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/vga/display_address.h"
#include "pc/vga/line_keys.h"
#include "pc/vga/line_renderer.h"

namespace pc {
namespace {

// Spreads the bits of a plane byte into the low bits of eight nibbles, leftmost dot lowest.
constexpr std::array<std::uint32_t, 256> kSpreadBits = [] {
  std::array<std::uint32_t, 256> spread{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int dot = 0; dot < 8; ++dot) {
      if ((byte << dot) & 0x80) spread[byte] |= 1u << (4 * dot);
    }
  }
  return spread;
}();

// Apart from the fetch, so that its pointers stay in registers rather than on the stack.
[[gnu::noinline]] std::uint8_t* CopyEvenlySpacedCells(const std::uint32_t* cells,
                                                      std::uint32_t step, int count,
                                                      std::uint8_t* out) {
  for (int clock = 0; clock < count; ++clock, cells += step, out += 4) std::memcpy(out, cells, 4);
  return out;
}

std::uint8_t* FetchCells(const VgaRegisters& registers, const PlanarMemory& memory,
                         const ScanLinePosition& position, int count, std::uint8_t* out) {
  const DisplayAddress addressing(registers, position.row_scan);
  std::uint32_t first = 0;
  std::uint32_t step = 0;
  if (addressing.EvenlySpaced(position.row_start, count, first, step))
    return CopyEvenlySpacedCells(memory.cells() + first, step, count, out);
  for (int clock = 0; clock < count; ++clock) {
    const std::uint32_t cell =
        memory.cell(addressing.PlaneAddress(addressing.CounterAt(position.row_start, clock)));
    std::memcpy(out, &cell, sizeof cell);
    out += sizeof cell;
  }
  return out;
}

}  // namespace

std::size_t LineRenderer::FetchGraphics(const LineIdentity& line, bool eight_bit,
                                        std::uint8_t* key) {
  const ScanLinePosition& position = line.position;
  const std::uint8_t dots = (registers_.sequencer[1] & 0x01) ? 8 : 9;
  const int panning = position.pixel_panning & 0x0F;
  GraphicsLineHeader header{};
  header.dots_per_character = dots;
  if (eight_bit) {
    header.kind = LineKind::kGraphics256;
    header.palette_generation = dac_.generation();
    header.pan_dots = static_cast<std::uint8_t>(((panning >> 1) & 3) * 2);
  } else {
    header.kind = LineKind::kGraphics16;
    header.colours = Colours16(line);
    header.pan_dots = static_cast<std::uint8_t>(panning & 7);
  }
  const int fetched = line.characters + (header.pan_dots != 0 ? 1 : 0);
  header.characters = static_cast<std::uint16_t>(fetched);
  const std::uint8_t* end = FetchCells(registers_, memory_, position, fetched, key + sizeof header);
  // The header last: copied at once it would wait for its narrow stores to drain, behind the
  // last line's pixels.
  WriteHeader(header, key);
  return static_cast<std::size_t>(end - key);
}

void LineRenderer::RenderGraphics256(const std::uint8_t* key, std::uint32_t* pixels,
                                     std::uint8_t* indexes, int width) {
  const GraphicsLineHeader header = ReadHeader<GraphicsLineHeader>(key);
  const std::uint8_t* cells = key + sizeof header;
  const int dots = header.dots_per_character;
  const int drawn = header.characters * dots;
  const bool direct = header.pan_dots == 0 && drawn == width;
  std::uint32_t* out = direct ? pixels : Scratch(drawn);
  std::uint8_t* index_out = direct ? indexes : IndexScratch(drawn);
  const std::array<std::uint32_t, Dac::kEntryCount>& colours = dac_.masked_pixels();
  const std::uint8_t mask = dac_.pel_mask();
  const int characters = header.characters;  // a local: the pixel stores may alias the key
  std::uint32_t* dot = out;
  std::uint8_t* index = index_out;
  if (dots == 8) {
    // Each pixel two dots wide, two pixels to a 16-byte store, their eight indexes to one.
    for (int clock = 0; clock < characters; ++clock, cells += 4, dot += 8, index += 8) {
      const std::uint32_t first = colours[cells[0]];
      const std::uint32_t second = colours[cells[1]];
      const std::uint32_t third = colours[cells[2]];
      const std::uint32_t fourth = colours[cells[3]];
      StorePixels4(dot, Pixels4{first, first, second, second});
      StorePixels4(dot + 4, Pixels4{third, third, fourth, fourth});
      std::uint32_t four = 0;
      std::memcpy(&four, cells, 4);
      // Each index twice, leftmost first: the bytes spread to every other byte, then doubled.
      std::uint64_t eight = four & (mask * 0x01010101u);
      eight = (eight | eight << 16) & 0x0000FFFF0000FFFFull;
      eight = (eight | eight << 8) & 0x00FF00FF00FF00FFull;
      eight |= eight << 8;
      std::memcpy(index, &eight, 8);
    }
  } else {
    for (int clock = 0; clock < characters; ++clock, cells += 4) {
      for (int plane = 0; plane < 4; ++plane) {
        const std::uint32_t colour = colours[cells[plane]];
        dot[0] = colour;
        dot[1] = colour;
        dot += 2;
        index[0] = index[1] = static_cast<std::uint8_t>(cells[plane] & mask);
        index += 2;
      }
      // The shift register has nothing for a ninth dot.
      *dot++ = colours[0];
      *index++ = 0;
    }
  }
  if (!direct) {
    CopyPanned(out, drawn, header.pan_dots, pixels, width);
    CopyPanned(index_out, drawn, header.pan_dots, indexes, width);
  }
}

void LineRenderer::RenderGraphics16(const std::uint8_t* key, std::uint32_t* pixels,
                                    std::uint8_t* indexes, int width) {
  const GraphicsLineHeader header = ReadHeader<GraphicsLineHeader>(key);
  const std::uint8_t* cells = key + sizeof header;
  const int dots = header.dots_per_character;
  const int drawn = header.characters * dots;
  const bool direct = header.pan_dots == 0 && drawn == width;
  std::uint32_t* dot = direct ? pixels : Scratch(drawn);
  std::uint8_t* index = direct ? indexes : IndexScratch(drawn);
  std::uint32_t* const out = dot;
  std::uint8_t* const index_out = index;
  for (int clock = 0; clock < header.characters; ++clock, cells += 4) {
    const std::uint32_t nibbles = kSpreadBits[cells[0]] | (kSpreadBits[cells[1]] << 1) |
                                  (kSpreadBits[cells[2]] << 2) | (kSpreadBits[cells[3]] << 3);
    for (int pixel = 0; pixel < 8; ++pixel) {
      const std::uint32_t input = (nibbles >> (4 * pixel)) & 15;
      *dot++ = header.colours.pixels[input];
      *index++ = header.colours.indexes[input];
    }
    if (dots == 9) {
      *dot++ = header.colours.pixels[0];
      *index++ = header.colours.indexes[0];
    }
  }
  if (!direct) {
    CopyPanned(out, drawn, header.pan_dots, pixels, width);
    CopyPanned(index_out, drawn, header.pan_dots, indexes, width);
  }
}

}  // namespace pc
