// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's state: its part of a checkpoint, and for dumps the four planes and the registers as a
// JSON object.
#include <span>
#include <string>

#include "pc/core/machine_state.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

// Renders the VGA's contents for a dump. PlaneBytes copies the planes into one byte vector, while
// RegistersJson concatenates the register files, the indexes and the DAC into a single JSON
// string, using JsonArray for each register array. Both are const and work from the device's
// members instead of its ports, where a read can itself change state such as the attribute
// flip-flop.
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

void Vga::SerializeState(StateSerializer& state) {
  state(registers_);
  state(dac_);
  state(beam_);
  state(next_line_);
  state(next_event_ps_);
  state(lines_drawn_);
  state(next_line_start_ps_);
  state(frame_finished_);
  state(frames_started_);
  state(display_registers_version_);
  state(frames_finished_);
  state(start_address_latch_);
  state(preset_row_scan_);
  state(byte_panning_);
  state(line_compare_);
  state(pixel_panning_);
  state(row_start_);
  state(row_scan_);
  state(repeat_scan_line_);
  // A finished frame's rows are the last frame's, which is not saved.
  frame_builder_.SerializeState(state, frame_finished_ ? 0 : lines_drawn_);
  state.AlignToPage();
  state(planes_);
  if (state.loading()) {
    // What follows from the rest: the planes' view, the fast path's record, and the caches of
    // lines drawn, whose versions have gone back.
    last_cell_run_ = {};
    renderer_.MarkEmpty();
    ConfigureMemory();
    if (direct_stores_ != nullptr) direct_stores_->until_ps = next_line_start_ps_;
  }
}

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
      // Before the first component the text is just "[", so its length tells whether a comma is
      // due. The list is flat: components of successive entries follow each other without nesting.
      if (dac_values.size() > 1) dac_values += ",";
      dac_values += std::to_string(component);
    }
  }
  dac_values += "]";
  auto number = [](int value) { return std::to_string(value); };
  // The brackets around the two conditional expressions are needed, since ?: binds more loosely
  // than +.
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
