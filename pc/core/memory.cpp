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
    // What the adapter lets through goes in one run, checked once: as byte stores would.
    const std::uint32_t offset = linear - kVideoWindowStart;
    const VideoMemory::DirectStores& direct = direct_;
    if (Direct(offset, 1)) {
      const std::uint32_t run = std::min(count - done, direct.size - offset);
      for (std::uint32_t at = offset; at < offset + run; ++at) *direct.At(at) = value;
      direct.Note(offset, offset + run - 1);
      done += run;
      continue;
    }
    video_->WriteVideoMemory(offset, value);
    ++done;
  }
}

}  // namespace pc
