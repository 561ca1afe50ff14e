// SPDX-License-Identifier: GPL-2.0-or-later
// Which kind of line the registers ask for, blank lines, and the attribute controller's colours.
#include "pc/vga/line_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/vga/line_keys.h"

namespace pc {

std::size_t LineRenderer::Fetch(const LineIdentity& line,
                                std::span<std::uint8_t, kMaxLineKeyBytes> key) {
  const auto& sequencer = registers_.sequencer;
  // A sequencer held in reset or with the screen turned off sends no video.
  if ((sequencer[0] & 0x03) != 0x03 || (sequencer[1] & 0x20) != 0) {
    return FetchBlank(0, key.data());
  }
  // While the CPU owns the palette registers the attribute controller shows the overscan colour.
  if (!registers_.palette_address_source()) {
    return FetchBlank(dac_.PixelOf(registers_.attribute[0x11]), key.data());
  }
  const std::uint8_t mode = registers_.attribute[0x10];
  if ((mode & 0x01) == 0) return FetchText(line, key.data());
  return FetchGraphics(line, (mode & 0x40) != 0, key.data());
}

std::size_t LineRenderer::FetchBlank(std::uint32_t colour, std::uint8_t* key) const {
  const BlankLineHeader header{LineKind::kBlank, {}, colour};
  WriteHeader(header, key);
  return sizeof header;
}

void LineRenderer::Render(const std::uint8_t* key, std::uint32_t* pixels, int width) {
  switch (KindOf(key)) {
    case LineKind::kText:
      RenderText(key, pixels, width);
      return;
    case LineKind::kGraphics256:
      RenderGraphics256(key, pixels, width);
      return;
    case LineKind::kGraphics16:
      RenderGraphics16(key, pixels, width);
      return;
    case LineKind::kBlank:
      break;
  }
  const std::uint32_t colour = ReadHeader<BlankLineHeader>(key).colour;
  for (int x = 0; x < width; ++x) pixels[x] = colour;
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

constexpr std::size_t kColours16Bytes = 16 * sizeof(std::uint32_t);

}  // namespace

std::uint64_t LineRenderer::ColoursFingerprint(const std::uint8_t* key) const {
  const std::size_t offset = ColoursOffset(key);
  return offset == 0 ? 0 : KeyFingerprint({key + offset, kColours16Bytes});
}

bool LineRenderer::SameUnderThisPalette(const std::uint8_t* key, std::uint64_t colours_fingerprint,
                                        const LineIdentity& line) {
  if (colours_fingerprint == 0) return false;
  const std::array<std::uint32_t, 16>& colours = Colours16(line);
  if (colours_fingerprint != colours16_fingerprint_) return false;
  const std::size_t offset = ColoursOffset(key);
  return offset != 0 && std::memcmp(key + offset, colours.data(), kColours16Bytes) == 0;
}

const std::array<std::uint32_t, 16>& LineRenderer::Colours16(const LineIdentity& line) {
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
      const std::uint8_t palette = attribute[input & plane_enable] & 0x3F;
      std::uint8_t index =
          select_bits_5_4
              ? static_cast<std::uint8_t>(((colour_select & 0x03) << 4) | (palette & 0x0F))
              : palette;
      indexes16_[input] = static_cast<std::uint8_t>(index | ((colour_select & 0x0C) << 4));
    }
  }
  for (int input = 0; input < 16; ++input) colours16_[input] = dac_.PixelOf(indexes16_[input]);
  colours16_fingerprint_ =
      KeyFingerprint({reinterpret_cast<const std::uint8_t*>(colours16_.data()), kColours16Bytes});
  return colours16_;
}

void LineRenderer::CopyPanned(const std::uint32_t* drawn, int drawn_count, int pan_dots,
                              std::uint32_t* pixels, int width) {
  const int available = std::max(0, std::min(width, drawn_count - pan_dots));
  std::copy(drawn + pan_dots, drawn + pan_dots + available, pixels);
  std::fill(pixels + available, pixels + width, 0u);
}

std::uint32_t* LineRenderer::Scratch(std::size_t pixel_count) {
  if (scratch_.size() < pixel_count) scratch_.resize(pixel_count);
  return scratch_.data();
}

}  // namespace pc
