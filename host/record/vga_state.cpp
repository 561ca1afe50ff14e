// Reading the VGA's state for dumps.
#include "host/record/vga_state.h"

#include "host/record/machine_dump.h"

namespace record {

std::vector<std::uint8_t> ReadVideoWindow(pc::Machine& machine) {
  std::vector<std::uint8_t> window(0x20000);
  for (std::uint32_t i = 0; i < window.size(); ++i) window[i] = machine.memory().ram()[0xA0000 + i];
  return window;
}

std::vector<std::uint8_t> ReadVideoPlanes(pc::Machine& /*machine*/) {
  return {};
}

std::string DescribeVgaRegisters(pc::Machine& /*machine*/) {
  return {};
}

bool WriteIndexedShot(pc::Machine& /*machine*/, const std::string& path, std::string* error) {
  *error = "no 256-colour picture for " + path;
  return false;
}

}  // namespace record
