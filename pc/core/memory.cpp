// Block operations of the address space.
#include "pc/core/memory.h"

#include <vector>

namespace pc {

void Memory::Move(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  std::vector<std::uint8_t> buffer(count);
  for (std::uint32_t i = 0; i < count; ++i) buffer[i] = Read((source + i) & (kSize - 1));
  for (std::uint32_t i = 0; i < count; ++i) Write((destination + i) & (kSize - 1), buffer[i]);
}

void Memory::Fill(std::uint32_t destination, std::uint32_t count, std::uint8_t value) {
  for (std::uint32_t i = 0; i < count; ++i) Write((destination + i) & (kSize - 1), value);
}

}  // namespace pc
