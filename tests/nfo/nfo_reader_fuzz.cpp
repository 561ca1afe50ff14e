// Fuzz target: any file as the release NFO, read into the line table and placed on the text
// screen; nothing may be read or written outside the table and text memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/textscreen.h"
#include "nfo/nfo_viewer.h"
#include "pc/build_machine.h"
#include "pc/dos/dos.h"
#include "pc/program_interface/interrupts.h"
#include "sequence/program_state.h"

namespace {

const std::filesystem::path& Directory() {
  static const std::filesystem::path directory = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("vornask-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(Directory() / "vornask.nfo", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  pc::MachineProfile profile;
  profile.dos_directory = Directory();
  auto machine = pc::BuildMachine(profile);
  pc::CurrentMachineScope scope(*machine);
  machine->dos()->StartProgram();
  ClearProgramState();
  PlaceProgramData();
  const char name[] = "VORNASK.NFO";
  for (std::uint32_t i = 0; i < sizeof name; ++i)
    machine->memory().Write(0x7000 + i, static_cast<std::uint8_t>(name[i]));
  pc::Registers registers;
  registers.ax = 0x3D00;
  registers.ds = 0x0700;
  pc::CallInterrupt(0x21, registers);
  if (registers.carry) return 0;
  const std::uint16_t count = ReadNfoLines(registers.ax);
  if (count > kNfoLineCapacity) __builtin_trap();
  PutTextLines(NfoLines, count, 0x0F);
  return 0;
}
