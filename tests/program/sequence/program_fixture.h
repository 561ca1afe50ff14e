// SPDX-License-Identifier: GPL-2.0-or-later
// A fresh PC with the program loaded, for running the program's routines one by one, and a
// spy on the ports that records what the routines write.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "pc/dos/dos.h"
#include "program/display/console.h"
#include "program/sequence/program_state.h"

struct PortWrite {
  std::uint16_t port;
  std::uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

// Sits in front of the devices of a port range, records every write, and passes all on.
class PortSpy : public pc::PortDevice {
 public:
  PortSpy(pc::Machine& machine, std::uint16_t first, std::uint16_t last) : first_(first) {
    for (std::uint32_t port = first; port <= last; ++port) {
      behind_.push_back(machine.ports().DeviceAt(static_cast<std::uint16_t>(port)));
    }
    machine.ports().Claim(first, last, this);
  }
  std::uint8_t ReadPort(std::uint16_t port) override {
    pc::PortDevice* device = behind_[port - first_];
    return device ? device->ReadPort(port) : 0xFF;
  }
  void WritePort(std::uint16_t port, std::uint8_t value) override {
    writes.push_back({port, value});
    if (pc::PortDevice* device = behind_[port - first_]) device->WritePort(port, value);
  }
  std::vector<PortWrite> writes;

 private:
  std::uint16_t first_;
  std::vector<pc::PortDevice*> behind_;
};

// The characters of text row `row` on page 0, without trailing spaces.
inline std::string TextRow(pc::Machine& machine, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text.push_back(static_cast<char>(
        machine.memory().Read(0xB8000 + static_cast<std::uint32_t>(row * 160 + column * 2))));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// All 256 DAC entries as the program reads them back, red, green, blue each.
inline std::vector<std::uint8_t> ReadDac(pc::Machine& machine) {
  std::vector<std::uint8_t> dac(768);
  machine.Out(0x3C7, 0);
  for (std::uint8_t& component : dac) component = machine.In(0x3C9);
  return dac;
}

// What the program does first, for tests that run it inside Machine::Run.
inline void StartProgram() {
  ClearProgramState();
  PlaceProgramData();
  StartConsole();
}

class ProgramTest : public ::testing::Test {
 protected:
  explicit ProgramTest(pc::MachineProfile profile = {}) : profile_(std::move(profile)) {}

  void SetUp() override {
    machine_ = pc::BuildMachine(profile_);
    scope_.emplace(*machine_);
    machine_->FindComponent<pc::Dos>()->StartProgram();
    ClearProgramState();
    PlaceProgramData();
  }
  void TearDown() override {
    scope_.reset();
    machine_.reset();
  }

  std::uint8_t VideoByte(std::uint32_t offset) { return machine_->memory().Read(0xA0000 + offset); }

  pc::MachineProfile profile_;
  std::unique_ptr<pc::Machine> machine_;
  std::optional<pc::CurrentMachineScope> scope_;
};
