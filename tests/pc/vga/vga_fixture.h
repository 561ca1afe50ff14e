// SPDX-License-Identifier: GPL-2.0-or-later
// A bare machine with only the VGA attached, and helpers to drive it through its ports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "pc/core/machine.h"
#include "pc/vga/mode_tables.h"
#include "pc/vga/vga.h"
#include "program/display/mode256.h"

namespace pc::testing {

// The machine and its helpers, also for a test that runs a second one beside the fixture's.
class VgaRig {
 public:
  VgaRig() : machine_(MachineProfile{}) {
    vga_ = machine_.Attach(std::make_unique<Vga>(machine_));
    machine_.DisableInterrupts();  // no BIOS here to take the timer's ticks
  }

  void WriteCrtc(std::uint8_t index, std::uint8_t value) {
    machine_.Out(0x3D4, index);
    machine_.Out(0x3D5, value);
  }
  std::uint8_t ReadCrtc(std::uint8_t index) {
    machine_.Out(0x3D4, index);
    return machine_.In(0x3D5);
  }
  void WriteIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    machine_.Out(port, index);
    machine_.Out(static_cast<std::uint16_t>(port + 1), value);
  }
  void WriteAttribute(std::uint8_t index, std::uint8_t value) {
    machine_.In(0x3DA);
    machine_.Out(0x3C0, static_cast<std::uint8_t>(index | 0x20));
    machine_.Out(0x3C0, value);
  }
  void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    machine_.Out(0x3C8, index);
    machine_.Out(0x3C9, red);
    machine_.Out(0x3C9, green);
    machine_.Out(0x3C9, blue);
  }
  // Programs a whole register set through the ports, CRTC protection lifted first.
  void LoadRegisterSet(const VgaRegisterSet& set) {
    machine_.Out(0x3C2, set.misc);
    for (int i = 0; i < kSequencerRegisterCount; ++i) {
      WriteIndexed(0x3C4, static_cast<std::uint8_t>(i), set.sequencer[i]);
    }
    WriteCrtc(0x11, static_cast<std::uint8_t>(set.crtc[0x11] & 0x7F));
    for (int i = 0; i < kCrtcRegisterCount; ++i) {
      WriteCrtc(static_cast<std::uint8_t>(i), set.crtc[i]);
    }
    for (int i = 0; i < kGraphicsRegisterCount; ++i) {
      WriteIndexed(0x3CE, static_cast<std::uint8_t>(i), set.graphics[i]);
    }
    for (int i = 0; i < kAttributeRegisterCount; ++i) {
      WriteAttribute(static_cast<std::uint8_t>(i), set.attribute[i]);
    }
  }
  // Lets machine time run to the start of the next frame, so that the registers written so far
  // are the frame's.
  void RunToNextFrame() {
    machine_.AdvanceTo(vga_->line_start_ps(vga_->frame_timing().lines_per_frame));
  }
  // Runs until the frame now being drawn is finished and returns it.
  const Frame& FinishFrame() {
    machine_.AdvanceTo(vga_->line_start_ps(vga_->frame_timing().display_lines));
    return vga_->last_frame();
  }
  // Runs the whole of the next frame and returns it.
  const Frame& NextFrame() {
    RunToNextFrame();
    return FinishFrame();
  }
  // A moment just after dot `dot` of scan line `line` of the current frame begins.
  Picoseconds DotTime(int line, int dot = 0) const {
    return vga_->line_start_ps(line) + vga_->frame_timing().DotTime(dot) + 10;
  }

  // The 256 x 256 mode: mode 13h's registers, then the program's own table of writes.
  void LoadMode256x256() {
    LoadRegisterSet(kMode13Registers);
    WriteCrtc(0x11, static_cast<std::uint8_t>(ReadCrtc(0x11) & 0x7F));
    for (const RegisterSetting& setting : Mode256Table) {
      if (setting.port == 0x3C0) {
        WriteAttribute(setting.index, setting.value);
      } else if (setting.port == 0x3C2) {
        machine_.Out(0x3C2, setting.value);
      } else {
        WriteIndexed(setting.port, setting.index, setting.value);
      }
    }
  }

  Machine machine_;
  Vga* vga_ = nullptr;
};

class VgaFixture : public ::testing::Test, public VgaRig {};

}  // namespace pc::testing
