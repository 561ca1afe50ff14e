// SPDX-License-Identifier: GPL-2.0-or-later
// The beam's frame: the events at the starts of scan lines (draw a line, end the display, latch
// the start address, begin the next frame) and the CRTC's row counters between them.
#include "pc/vga/vga.h"

#include <algorithm>

#include "pc/core/machine.h"
#include "pc/vga/display_address.h"
#include "pc/vga/mode_tables.h"

namespace pc {

Vga::Vga(Machine& machine) : machine_(machine) {
  const VgaRegisterSet& power_on = kMode03Registers;
  registers_.misc = power_on.misc;
  registers_.sequencer = power_on.sequencer;
  registers_.crtc = power_on.crtc;
  registers_.attribute = power_on.attribute;
  registers_.graphics = power_on.graphics;
  registers_.attribute_index = 0x20;  // palette address source: the display owns the palette

  machine_.ports().Claim(0x3B4, 0x3B5, this);
  machine_.ports().Claim(0x3BA, 0x3BA, &input_status_port_);
  machine_.ports().Claim(0x3C0, 0x3CF, this);
  machine_.ports().Claim(0x3D4, 0x3D5, this);
  machine_.ports().Claim(0x3DA, 0x3DA, &input_status_port_);
  machine_.memory().AttachVideoMemory(this);
  ConfigureMemory();
  StartFrame(machine_.now_ps());
  machine_.AddTimedDevice(this);
  machine_.set_display(this);
}

Vga::~Vga() {
  machine_.set_display(nullptr);
  machine_.memory().AttachVideoMemory(nullptr);
  machine_.ports().Release(0x3B4, 0x3B5);
  machine_.ports().Release(0x3BA, 0x3BA);
  machine_.ports().Release(0x3C0, 0x3CF);
  machine_.ports().Release(0x3D4, 0x3D5);
  machine_.ports().Release(0x3DA, 0x3DA);
}

Picoseconds Vga::RunUntil(Picoseconds now_ps) {
  while (next_event_ps_ <= now_ps) ProcessEvent();
  return next_event_ps_;
}

void Vga::WriteVideoMemory(std::uint32_t offset, std::uint8_t value) {
  DrawLinesBegunBy(machine_.now_ps());
  planes_.Write(offset, value);
}

void Vga::WriteVideoMemoryWord(std::uint32_t offset, std::uint16_t value) {
  DrawLinesBegunBy(machine_.now_ps());
  planes_.WriteWord(offset, value);
}

void Vga::FillVideoMemory(std::uint32_t offset, std::uint32_t count, std::uint8_t value) {
  DrawLinesBegunBy(machine_.now_ps());
  for (std::uint32_t at = offset; at < offset + count; ++at) planes_.Write(at, value);
}

void Vga::WritePlaneByte(int plane, std::uint32_t address, std::uint8_t value) {
  DrawLinesBegunBy(machine_.now_ps());
  planes_.set_plane_byte(plane, address, value);
}

void Vga::DrawLinesUpTo(Picoseconds time_ps) {
  const DisplayTiming& timing = beam_.timing();
  while (next_line_start_ps_ <= time_ps) {
    DrawLine(lines_drawn_);
    ++lines_drawn_;
    next_line_start_ps_ =
        lines_drawn_ < timing.display_lines ? beam_.LineStartPs(lines_drawn_) : kNever;
  }
  if (direct_stores_ != nullptr) direct_stores_->until_ps = next_line_start_ps_;
}

void Vga::ConfigureMemory() {
  planes_.Configure(registers_);
  if (direct_stores_ != nullptr) direct_stores_->size = planes_.chained_store_size();
}

void Vga::ProcessEvent() {
  const Picoseconds time_ps = next_event_ps_;
  int line = next_line_;
  DrawLinesBegunBy(time_ps);
  const DisplayTiming& timing = beam_.timing();
  if (line >= timing.lines_per_frame) {
    if (!frame_finished_) FinishFrame(time_ps);
    StartFrame(time_ps);
    line = 0;
  }
  if (line == timing.display_lines && !frame_finished_) FinishFrame(time_ps);
  if (line == timing.vertical_retrace_start) start_address_latch_ = registers_.start_address();
  next_line_ = NextEventLine(line);
  next_event_ps_ = beam_.LineStartPs(next_line_);
}

int Vga::NextEventLine(int line) const {
  const DisplayTiming& timing = beam_.timing();
  int next = timing.lines_per_frame;
  for (const int event : {timing.display_lines, timing.vertical_retrace_start}) {
    if (event > line && event < next) next = event;
  }
  return next;
}

void Vga::StartFrame(Picoseconds time_ps) {
  const DisplayTiming timing = ComputeDisplayTiming(registers_);
  beam_.StartFrame(time_ps, timing);
  ++frames_started_;
  frame_finished_ = false;
  preset_row_scan_ = registers_.crtc[0x08] & 0x1F;
  byte_panning_ = (registers_.crtc[0x08] >> 5) & 0x03;
  line_compare_ = registers_.line_compare();
  pixel_panning_ = registers_.attribute[0x13] & 0x0F;
  row_start_ = static_cast<std::uint16_t>(start_address_latch_ + byte_panning_);
  row_scan_ = preset_row_scan_;
  repeat_scan_line_ = false;
  frame_builder_.BeginFrame(timing.display_dots(), timing.display_lines);
  lines_drawn_ = 0;
  next_line_start_ps_ = timing.display_lines > 0 ? beam_.LineStartPs(0) : kNever;
  if (direct_stores_ != nullptr) direct_stores_->until_ps = next_line_start_ps_;
}

void Vga::FinishFrame(Picoseconds time_ps) {
  frame_finished_ = true;
  const Frame& frame = frame_builder_.FinishFrame(frames_finished_++, time_ps, dac_.colours());
  if (MachineObserver* observer = machine_.observer()) observer->OnFrame(frame);
}

void Vga::DrawLine(int line) {
  ScanLinePosition position;
  position.row_start = row_start_;
  position.row_scan = row_scan_;
  position.pixel_panning = pixel_panning_;
  // The cursor blinks every 16 frames, blinking characters every 32. A phase that cannot show
  // (no text, the cursor off, blinking off) is left at on, so that lines keep matching across it.
  const std::uint64_t frame = frames_started_ - 1;
  const std::uint8_t mode = registers_.attribute[0x10];
  const bool text = (mode & 0x01) == 0;
  position.cursor_phase_on = !text || (registers_.crtc[0x0A] & 0x20) != 0 || (frame & 0x08) == 0;
  position.blink_phase_on = !text || (mode & 0x08) == 0 || (frame & 0x10) == 0;
  const int characters = beam_.timing().display_characters;
  LineIdentity identity{position, characters, display_registers_version_, dac_.generation()};
  identity.memory = MemoryVersion(position, characters);
  if (!frame_builder_.Reuse(line, identity, renderer_)) {
    const std::size_t length = renderer_.Fetch(identity, std::span(key_));
    frame_builder_.DrawLine(line, identity, std::span<const std::uint8_t>(key_.data(), length),
                            renderer_);
  }
  AdvanceRowCounters(line);
}

std::uint64_t Vga::MemoryVersion(const ScanLinePosition& position, int characters) {
  // A 256-colour line reads its own run of cells and nothing else (a text line also reads the
  // font): the newest write there, so that drawing elsewhere leaves the line as it was.
  const std::uint8_t mode = registers_.attribute[0x10];
  if ((mode & 0x41) == 0x41) {
    CellRun& run = last_cell_run_;
    const int clocks = characters + 1;  // one more when the line is panned
    if (run.row_start != position.row_start || run.row_scan != position.row_scan ||
        run.clocks != clocks || run.registers_version != display_registers_version_) {
      // A doubled line reads the cells of the line before: worked out once for the two.
      run.row_start = position.row_start;
      run.row_scan = position.row_scan;
      run.clocks = clocks;
      run.registers_version = display_registers_version_;
      std::uint32_t step = 0;
      run.evenly_spaced = DisplayAddress(registers_, position.row_scan)
                              .EvenlySpaced(position.row_start, clocks, run.first, step);
      run.last = run.first + step * static_cast<std::uint32_t>(clocks - 1);
    }
    if (run.evenly_spaced) return planes_.newest_write_in(run.first, run.last);
  }
  return planes_.write_count();
}

void Vga::AdvanceRowCounters(int line) {
  if (line == line_compare_) {
    // The split screen: the rest of the frame shows memory from address 0.
    row_start_ = 0;
    row_scan_ = 0;
    repeat_scan_line_ = false;
    if (registers_.attribute[0x10] & 0x20) pixel_panning_ = 0;
    return;
  }
  if ((registers_.crtc[0x09] & 0x80) && !repeat_scan_line_) {
    repeat_scan_line_ = true;  // double scanning: each row scan is shown twice
    return;
  }
  repeat_scan_line_ = false;
  if (row_scan_ == registers_.maximum_scan_line()) {
    row_scan_ = 0;
    row_start_ = static_cast<std::uint16_t>(row_start_ + 2 * registers_.crtc[0x13]);
  } else {
    row_scan_ = (row_scan_ + 1) & 0x1F;
  }
}

}  // namespace pc
