// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's state for dumps: the four planes and the registers as a JSON object.
#include <span>
#include <string>

#include "pc/vga/vga.h"

namespace pc {
namespace {

template <std::size_t N>
std::string JsonArray(const std::array<std::uint8_t, N>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i != 0) text += ",";
    text += std::to_string(values[i]);
  }
  return text + "]";
}

}  // namespace

std::vector<std::uint8_t> Vga::PlaneBytes() const {
  std::vector<std::uint8_t> bytes(PlanarMemory::kPlaneSize * PlanarMemory::kPlaneCount);
  planes_.CopyPlanes(std::span<std::uint8_t, PlanarMemory::kPlaneSize * PlanarMemory::kPlaneCount>(
      bytes.data(), bytes.size()));
  return bytes;
}

std::string Vga::RegistersJson() const {
  const VgaRegisters& r = registers_;
  std::string dac_values = "[";
  for (int entry = 0; entry < Dac::kEntryCount; ++entry) {
    for (const std::uint8_t component : dac_.entry(entry)) {
      if (dac_values.size() > 1) dac_values += ",";
      dac_values += std::to_string(component);
    }
  }
  dac_values += "]";
  auto number = [](int value) { return std::to_string(value); };
  return "{\"misc\":" + number(r.misc) + ",\"feature\":" + number(r.feature) +
         ",\"sequencer\":{\"index\":" + number(r.sequencer_index) +
         ",\"registers\":" + JsonArray(r.sequencer) + "}" +
         ",\"crtc\":{\"index\":" + number(r.crtc_index) + ",\"registers\":" + JsonArray(r.crtc) +
         "}" + ",\"graphics\":{\"index\":" + number(r.graphics_index) +
         ",\"registers\":" + JsonArray(r.graphics) + "}" +
         ",\"attribute\":{\"index\":" + number(r.attribute_index) + ",\"flip_flop\":\"" +
         (r.attribute_flip_flop_data ? "data" : "index") +
         "\",\"registers\":" + JsonArray(r.attribute) + "}" +
         ",\"dac\":{\"pel_mask\":" + number(dac_.pel_mask()) +
         ",\"read_index\":" + number(dac_.read_index()) +
         ",\"read_component\":" + number(dac_.read_component()) +
         ",\"write_index\":" + number(dac_.write_index()) +
         ",\"write_component\":" + number(dac_.write_component()) + ",\"state\":\"" +
         (dac_.state_read() ? "read" : "write") + "\",\"entries\":" + dac_values + "}}";
}

}  // namespace pc
