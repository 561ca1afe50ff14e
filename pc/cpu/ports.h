// The program's I/O port instructions; each access costs one bus cycle of machine time.
#pragma once

#include <cstdint>

namespace pc {

std::uint8_t InPort(std::uint16_t port);
void OutPort(std::uint16_t port, std::uint8_t value);
// The low byte to `port` and the high byte to `port` + 1 in one access (OUT DX, AX).
void OutPortWord(std::uint16_t port, std::uint16_t value);

}  // namespace pc
