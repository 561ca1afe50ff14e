// SPDX-License-Identifier: GPL-2.0-or-later
// A fresh PC whose DOS directory is a new, empty host folder (removed afterwards), with the
// program's side of the DOS calls: names placed in its data segment, int 21h with registers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/build_machine.h"
#include "pc/program_interface/interrupts.h"
#include "pc/program_interface/memory.h"

namespace pc_test {

// A host folder of its own for one test: `root()` holds the DOS directory `current()`, so that
// a name which escaped the DOS directory would find the files put beside it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // Random, not the process id: under node every process has the same one.
    static std::mt19937_64 random(std::random_device{}());
    root_ =
        std::filesystem::temp_directory_path() / ("vornask-dos-test-" + std::to_string(random()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(current());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path current() const { return root_ / "current"; }

 private:
  std::filesystem::path root_;
};

inline void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void MakeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

class DosTest : public ::testing::Test {
 protected:
  DosTest() {
    pc::MachineProfile profile;
    profile.dos_directory = folder_.current();
    machine_ = pc::BuildMachine(profile);
    scope_ = std::make_unique<pc::CurrentMachineScope>(*machine_);
    name_buffer_ = pc::ReserveInDataSegment(128);
  }

  std::filesystem::path HostPath(const std::string& name) const { return folder_.current() / name; }

  // Puts `name` as an ASCIIZ string where DS:DX of `registers` then points.
  void PointAtName(const std::string& name, pc::Registers& registers) {
    for (std::size_t i = 0; i <= name.size(); ++i) {
      pc::PokeByte(name_buffer_.segment, static_cast<std::uint16_t>(name_buffer_.offset + i),
                   i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
    registers.ds = name_buffer_.segment;
    registers.dx = name_buffer_.offset;
  }

  pc::Registers CallDos(pc::Registers registers) {
    pc::CallInterrupt(0x21, registers);
    return registers;
  }

  ScratchFolder folder_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::CurrentMachineScope> scope_;
  pc::FarPointer name_buffer_;
};

}  // namespace pc_test
