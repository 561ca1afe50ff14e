// SPDX-License-Identifier: GPL-2.0-or-later
// The I/O port space: devices claim ports; an unclaimed port reads FFh and ignores writes.
#pragma once

#include <array>
#include <cstdint>

#include "pc/core/devices.h"

namespace pc {

class PortBus {
 public:
  PortBus() { devices_.fill(nullptr); }

  void Claim(std::uint16_t first_port, std::uint16_t last_port, PortDevice* device) {
    for (std::uint32_t port = first_port; port <= last_port; ++port) devices_[port] = device;
  }
  void Release(std::uint16_t first_port, std::uint16_t last_port) {
    Claim(first_port, last_port, nullptr);
  }
  PortDevice* DeviceAt(std::uint16_t port) const { return devices_[port]; }

 private:
  std::array<PortDevice*, 0x10000> devices_;
};

}  // namespace pc
