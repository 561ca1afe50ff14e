// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA: its ports, its memory window, and a beam that draws each scan line with the registers,
// palette and memory of the moment its display begins; a finished frame leaves through the
// machine's observer when the display ends. Lines are drawn lazily, catching up: whatever would
// change what a begun line shows (a port write, a store to video memory) first draws the lines
// begun by then, and the end of the display draws the rest, so that a frame costs a handful of
// timed events rather than one a line.
//
// Ports answered (see vga_registers.h and dac.h for the registers behind them):
//   3B4h/3B5h, 3BAh  CRTC and input status 1 while misc b0 selects mono addressing
//   3C0h-3C2h        attribute controller, misc output (w) / input status 0 (r)
//   3C4h/3C5h        sequencer            3C6h-3C9h  DAC
//   3CAh, 3CCh       feature control (r), misc output (r)
//   3CEh/3CFh        graphics controller
//   3D4h/3D5h, 3DAh  CRTC and input status 1 (r) / feature control (w) with colour addressing
//
// Latch points, as on the hardware: the start address is taken at the start of the vertical
// retrace; preset row scan, byte panning, line compare, pixel panning and the timing at the
// start of the frame that follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/core/devices.h"
#include "pc/core/display_state.h"
#include "pc/core/observer.h"
#include "pc/vga/beam.h"
#include "pc/vga/dac.h"
#include "pc/vga/display_timing.h"
#include "pc/vga/frame_builder.h"
#include "pc/vga/line_renderer.h"
#include "pc/vga/planar_memory.h"
#include "pc/vga/vga_registers.h"

namespace pc {

class Machine;

// Its definition is spread over three files:
//   vga.cpp        the beam's frame: events, drawing lines, finishing frames; memory stores
//   vga_ports.cpp  the ports: index/data pairs, attribute flip-flop, CRTC protection, status
//   vga_state.cpp  the state for checkpoints, and for dumps: plane bytes and registers as JSON
class Vga : public Component,
            public PortDevice,
            public TimedDevice,
            public VideoMemory,
            public Display,
            public DisplayState {
 public:
  // Claims the ports and the video window; the registers start as the power-on self test leaves
  // them (those of mode 3), the DAC black and the planes clear.
  explicit Vga(Machine& machine);
  ~Vga() override;
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  std::uint8_t ReadPort(std::uint16_t port) override;
  void WritePort(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t ReadVideoMemory(std::uint32_t offset) override { return planes_.Read(offset); }
  void WriteVideoMemory(std::uint32_t offset, std::uint8_t value) override;
  void WriteVideoMemoryWord(std::uint32_t offset, std::uint16_t value) override;
  void FillVideoMemory(std::uint32_t offset, std::uint32_t count, std::uint8_t value) override;
  void StoreDirect(std::uint32_t offset, std::uint8_t value) noexcept override {
    planes_.StoreChained(offset, value);
  }
  void StoreDirectWord(std::uint32_t offset, std::uint16_t value) noexcept override {
    planes_.StoreChainedWord(offset, value);
  }
  // What the CPU would read at `offset` from A0000h, leaving the latches alone.
  std::uint8_t PeekVideoMemory(std::uint32_t offset) const override { return planes_.Peek(offset); }
  Picoseconds RunUntil(Picoseconds now_ps) override;

  const VgaRegisters& registers() const { return registers_; }
  const Dac& dac() const { return dac_; }
  const PlanarMemory& planes() const { return planes_; }
  // Plane memory as the display sees it, for the video BIOS's font loads.
  void WritePlaneByte(int plane, std::uint32_t address, std::uint8_t value);
  // The timing the registers give now (the next frame's), and the current frame's.
  DisplayTiming timing() const { return ComputeDisplayTiming(registers_); }
  const DisplayTiming& frame_timing() const { return beam_.timing(); }
  Picoseconds frame_start_ps() const { return beam_.frame_start_ps(); }
  // When scan line `line` of the current frame begins (`lines_per_frame`: the next frame).
  Picoseconds line_start_ps(int line) const { return beam_.LineStartPs(line); }
  std::uint64_t frames_finished() const override { return frames_finished_; }
  bool DisplayInProgressAt(Picoseconds time_ps) const override {
    return line_start_ps(frame_timing().display_lines) > time_ps;
  }

  // The last finished frame; empty before the first.
  const Frame& last_frame() const { return frame_builder_.last_frame(); }

  // For dumps: the 262,144 bytes of planes 0 to 3, and the registers as a JSON object.
  std::vector<std::uint8_t> PlaneBytes() const override;
  std::string RegistersJson() const override;

  void SerializeState(StateSerializer& state) override;

 private:
  // Runs the beam's events that fell due up to the machine's present.
  void CatchUp();
  // Draws the lines of the current frame begun by `time_ps` that are not drawn yet.
  void DrawLinesBegunBy(Picoseconds time_ps) {
    if (time_ps >= next_line_start_ps_) DrawLinesUpTo(time_ps);
  }
  void DrawLinesUpTo(Picoseconds time_ps);
  // The planes' view from the registers, and whether stores may skip the calls.
  void ConfigureMemory();
  void ProcessEvent();
  void StartFrame(Picoseconds time_ps);
  void FinishFrame(Picoseconds time_ps);
  void DrawLine(int line);
  // The version of the memory a line's fetch reads (a count of writes): the newest write among
  // its own cells (a 256-colour line reading one evenly spaced run) or the count of all writes.
  std::uint64_t MemoryVersion(const ScanLinePosition& position, int characters);
  void AdvanceRowCounters(int line);
  int NextEventLine(int line) const;

  std::uint8_t ReadInputStatus1();
  // Stores a register; a new value of one the lines read (display_registers.h) moves their version.
  void StoreRegister(std::uint8_t& stored, std::uint8_t value, bool read_by_lines);
  void WriteAttribute(std::uint8_t value);
  void WriteCrtc(std::uint8_t value);
  bool IsCrtcPort(std::uint16_t port) const;

  // Input status 1 on its own, since programs poll it in tight loops (writes there are the feature
  // control register's and go to the VGA's own handler).
  class InputStatusPort final : public PortDevice {
   public:
    explicit InputStatusPort(Vga& vga) : vga_(vga) {}
    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
    // The bits hold until the beam next changes them or the VGA has an event of its own.
    std::uint8_t ReadPortSteady(std::uint16_t port, Picoseconds& steady_until_ps) override;
    // A wait on the retrace bit alone is steady the whole display through.
    std::uint8_t ReadPortBitsSteady(std::uint16_t port, std::uint8_t mask,
                                    Picoseconds& steady_until_ps,
                                    Picoseconds& bits_steady_until_ps) override;

   private:
    Vga& vga_;
  };

  Machine& machine_;
  InputStatusPort input_status_port_{*this};
  // The plane addresses the last 256-colour line read, and what they followed from.
  struct CellRun {
    std::uint16_t row_start = 0;
    int row_scan = -1;
    int clocks = 0;
    std::uint64_t registers_version = 0;
    bool evenly_spaced = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  CellRun last_cell_run_;
  VgaRegisters registers_;
  Dac dac_;
  PlanarMemory planes_;
  Beam beam_;
  LineRenderer renderer_{registers_, planes_, dac_};
  FrameBuilder frame_builder_;
  std::array<std::uint8_t, kMaxLineKeyBytes> key_{};

  // The beam's next event: the start of scan line `next_line_` of the current frame, the first
  // below the display, of the vertical retrace or of the next frame.
  int next_line_ = 0;
  Picoseconds next_event_ps_ = 0;
  // The lines of the current frame drawn so far, and when the next one to draw begins.
  int lines_drawn_ = 0;
  Picoseconds next_line_start_ps_ = kNever;
  bool frame_finished_ = false;
  std::uint64_t frames_started_ = 0;
  // Changes to the registers a scan line's fetch reads (LineIdentity::registers).
  std::uint64_t display_registers_version_ = 0;
  std::uint64_t frames_finished_ = 0;

  // Values latched for the frame.
  std::uint16_t start_address_latch_ = 0;
  int preset_row_scan_ = 0;
  int byte_panning_ = 0;
  int line_compare_ = 0x3FF;
  int pixel_panning_ = 0;
  // The CRTC's counters within the frame.
  std::uint16_t row_start_ = 0;
  int row_scan_ = 0;
  bool repeat_scan_line_ = false;  // the second scan line of a doubled one comes next
};

}  // namespace pc
