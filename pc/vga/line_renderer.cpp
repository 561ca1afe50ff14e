// SPDX-License-Identifier: GPL-2.0-or-later
// Which kind of line the registers ask for, blank lines, and the attribute controller's colours.
#include "pc/vga/line_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/vga/line_keys.h"

namespace pc {

// The blank checks come first, so a line that sends no video gets a blank key whatever mode the
// registers name. After them, bit 0 of the mode register separates text from graphics and bit 6
// picks 256 colours.
std::size_t LineRenderer::Fetch(const LineIdentity& line,
                                std::span<std::uint8_t, kMaxLineKeyBytes> key) {
  const auto& sequencer = registers_.sequencer;
  // A sequencer held in reset or with the screen turned off sends no video.
  if ((sequencer[0] & 0x03) != 0x03 || (sequencer[1] & 0x20) != 0) {
    return FetchBlank(0, 0, key.data());
  }
  // While the CPU owns the palette registers the attribute controller shows the overscan colour.
  if (!registers_.palette_address_source()) {
    // The PEL mask is applied before the lookup, so the colour and the index in the key name the
    // same DAC entry.
    const auto overscan = static_cast<std::uint8_t>(registers_.attribute[0x11] & dac_.pel_mask());
    return FetchBlank(dac_.rgb(overscan), overscan, key.data());
  }
  const std::uint8_t mode = registers_.attribute[0x10];
  if ((mode & 0x01) == 0) return FetchText(line, key.data());
  return FetchGraphics(line, (mode & 0x40) != 0, key.data());
}

std::size_t LineRenderer::FetchBlank(std::uint32_t colour, std::uint8_t index,
                                     std::uint8_t* key) const {
  // The empty braces zero the reserved bytes, which byte-for-byte key comparison depends on.
  const BlankLineHeader header{LineKind::kBlank, index, {}, colour};
  WriteHeader(header, key);
  return sizeof header;
}

void LineRenderer::Render(const std::uint8_t* key, std::uint32_t* pixels, std::uint8_t* indexes,
                          int width) {
  switch (KindOf(key)) {
    case LineKind::kText:
      RenderText(key, pixels, indexes, width);
      return;
    case LineKind::kGraphics256:
      RenderGraphics256(key, pixels, indexes, width);
      return;
    case LineKind::kGraphics16:
      RenderGraphics16(key, pixels, indexes, width);
      return;
    case LineKind::kBlank:
      break;
  }
  const BlankLineHeader header = ReadHeader<BlankLineHeader>(key);
  std::fill(pixels, pixels + width, header.colour);
  std::fill(indexes, indexes + width, header.index);
}

namespace {

// Where a key keeps its 16 colours, or 0 for a blank line's colour or a 256-colour line, which
// name no 16 colours.
std::size_t ColoursOffset(const std::uint8_t* key) {
  switch (KindOf(key)) {
    case LineKind::kText:
      return offsetof(TextLineHeader, colours);
    case LineKind::kGraphics16:
      return offsetof(GraphicsLineHeader, colours);
    default:
      return 0;
  }
}

constexpr std::size_t kColours16Bytes = sizeof(SixteenColours);

}  // namespace

// Offset 0 can stand for "no colours" because a key's first byte is its kind, so stored colours
// never begin there.
std::uint64_t LineRenderer::ColoursFingerprint(const std::uint8_t* key) const {
  const std::size_t offset = ColoursOffset(key);
  return offset == 0 ? 0 : KeyFingerprint({key + offset, kColours16Bytes});
}

// Colours16 has to run before the fingerprints are compared, since it is what brings
// colours16_fingerprint_ up to date for this line. Equal hashes do not prove equal colours, so the
// bytes decide at the end.
bool LineRenderer::SameUnderThisPalette(const std::uint8_t* key, std::uint64_t colours_fingerprint,
                                        const LineIdentity& line) {
  if (colours_fingerprint == 0) return false;
  const SixteenColours& colours = Colours16(line);
  if (colours_fingerprint != colours16_fingerprint_) return false;
  const std::size_t offset = ColoursOffset(key);
  return offset != 0 && std::memcmp(key + offset, &colours, kColours16Bytes) == 0;
}

// Two caches are stacked here: the indexes depend on the registers alone, so a palette change
// repeats just the masking and DAC lookups below.
const SixteenColours& LineRenderer::Colours16(const LineIdentity& line) {
  if (colours16_valid_ && colours16_registers_ == line.registers &&
      colours16_palette_ == line.palette)
    return colours16_;
  colours16_valid_ = true;
  colours16_registers_ = line.registers;
  colours16_palette_ = line.palette;
  if (!indexes16_valid_ || indexes16_registers_ != line.registers) {
    indexes16_valid_ = true;
    indexes16_registers_ = line.registers;
    const auto& attribute = registers_.attribute;
    const std::uint8_t plane_enable = attribute[0x12] & 0x0F;
    const bool select_bits_5_4 = (attribute[0x10] & 0x80) != 0;
    const std::uint8_t colour_select = attribute[0x14];
    for (int input = 0; input < 16; ++input) {
      // Disabled planes drop out of the input: with a plane enable of 7, input 9 uses palette
      // register 1.
      const std::uint8_t palette = attribute[input & plane_enable] & 0x3F;
      // With colour select 06h and palette value 14h, the index is 64h when bits 5-4 are selected
      // and 54h when they are not; bits 7-6 come from colour select either way.
      std::uint8_t index =
          select_bits_5_4
              ? static_cast<std::uint8_t>(((colour_select & 0x03) << 4) | (palette & 0x0F))
              : palette;
      indexes16_[input] = static_cast<std::uint8_t>(index | ((colour_select & 0x0C) << 4));
    }
  }
  for (int input = 0; input < 16; ++input) {
    // The mask belongs here and not in indexes16_, because a change to it moves the palette
    // version and not the registers' version.
    colours16_.indexes[input] = static_cast<std::uint8_t>(indexes16_[input] & dac_.pel_mask());
    colours16_.pixels[input] = dac_.rgb(colours16_.indexes[input]);
  }
  // This hashes the same byte layout that a key stores, so the result compares directly with
  // ColoursFingerprint.
  colours16_fingerprint_ =
      KeyFingerprint({reinterpret_cast<const std::uint8_t*>(&colours16_), kColours16Bytes});
  return colours16_;
}

// The buffer grows and never shrinks, and it keeps old contents. A later, larger request may move
// it and invalidate the earlier pointer.
std::uint32_t* LineRenderer::Scratch(std::size_t pixel_count) {
  if (scratch_.size() < pixel_count) scratch_.resize(pixel_count);
  return scratch_.data();
}

std::uint8_t* LineRenderer::IndexScratch(std::size_t dot_count) {
  if (index_scratch_.size() < dot_count) index_scratch_.resize(dot_count);
  return index_scratch_.data();
}

}  // namespace pc
