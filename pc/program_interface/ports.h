// SPDX-License-Identifier: GPL-2.0-or-later
// The program's I/O port instructions; each access costs one bus cycle of machine time.
#pragma once

#include <cstdint>

namespace pc {

std::uint8_t InPort(std::uint16_t port);
// A busy wait: reads `port` until the bits of `mask` equal `wanted` (IN and TEST in a loop), each
// read one bus cycle as InPort's; returns the read that ended it.
std::uint8_t InPortUntil(std::uint16_t port, std::uint8_t mask, std::uint8_t wanted);
void OutPort(std::uint16_t port, std::uint8_t value);
// The low byte to `port` and the high byte to `port` + 1 in one access (OUT DX, AX).
void OutPortWord(std::uint16_t port, std::uint16_t value);

}  // namespace pc
