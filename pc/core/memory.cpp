// SPDX-License-Identifier: GPL-2.0-or-later
// Block operations of the address space.
#include "pc/core/memory.h"

#include <algorithm>
#include <vector>

namespace pc {

void Memory::Move(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  std::vector<std::uint8_t> buffer(count);
  for (std::uint32_t i = 0; i < count; ++i) buffer[i] = Read(source + i);
  for (std::uint32_t i = 0; i < count; ++i) Write(destination + i, buffer[i]);
}

void Memory::Fill(std::uint32_t destination, std::uint32_t count, std::uint8_t value) {
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t linear = Wrap(destination + done);
    if (!InVideoWindow(linear)) {
      ram_[linear] = value;
      ++done;
      continue;
    }
    // The run inside the window goes to the adapter in one call.
    const std::uint32_t run = std::min(count - done, kVideoWindowEnd - linear);
    video_->FillVideoMemory(linear - kVideoWindowStart, run, value);
    done += run;
  }
}

}  // namespace pc
