// The 1 MiB real-mode address space: conventional RAM, with the video window A0000h-BFFFFh
// handed to the display adapter once one is attached.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/core/devices.h"

namespace pc {

class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x100000;
  static constexpr std::uint32_t kVideoWindowStart = 0xA0000;
  static constexpr std::uint32_t kVideoWindowEnd = 0xC0000;

  // `now_ps`: the machine's clock, which decides whether a video store may skip the adapter.
  explicit Memory(const Picoseconds& now_ps) : now_ps_(now_ps) { ram_.fill(0); }

  void AttachVideoMemory(VideoMemory* video) {
    if (video_ != nullptr) video_->AttachDirectStores(nullptr);
    direct_ = {};
    video_ = video;
    if (video_ != nullptr) video_->AttachDirectStores(&direct_);
  }

  static std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    // Without the A20 gate the address wraps at 1 MiB.
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }

  std::uint8_t Read(std::uint32_t linear) const {
    if (InVideoWindow(linear)) return video_->ReadVideoMemory(linear - kVideoWindowStart);
    return ram_[linear];
  }
  void Write(std::uint32_t linear, std::uint8_t value) {
    if (InVideoWindow(linear)) {
      const std::uint32_t offset = linear - kVideoWindowStart;
      if (std::uint8_t* byte = DirectByte(offset, 1)) {
        *byte = value;
        direct_.Note(offset, offset);
        return;
      }
      video_->WriteVideoMemory(offset, value);
      return;
    }
    ram_[linear] = value;
  }
  std::uint16_t ReadWord(std::uint32_t linear) const {
    return static_cast<std::uint16_t>(Read(linear) | (Read((linear + 1) & (kSize - 1)) << 8));
  }
  void WriteWord(std::uint32_t linear, std::uint16_t value) {
    if (video_ != nullptr && linear >= kVideoWindowStart && linear + 1 < kVideoWindowEnd) {
      const std::uint32_t offset = linear - kVideoWindowStart;
      // The two bytes are neighbours in one cell unless the first is its last.
      if (std::uint8_t* bytes = (offset & 3) != 3 ? DirectByte(offset, 2) : nullptr) {
        std::memcpy(bytes, &value, sizeof value);
        direct_.Note(offset, offset);  // both bytes in one cell
        return;
      }
      video_->WriteVideoMemoryWord(offset, value);
      return;
    }
    Write(linear, static_cast<std::uint8_t>(value));
    Write((linear + 1) & (kSize - 1), static_cast<std::uint8_t>(value >> 8));
  }

  // Copies `count` bytes as if through a buffer, so overlapping ranges move intact.
  void Move(std::uint32_t destination, std::uint32_t source, std::uint32_t count);
  void Fill(std::uint32_t destination, std::uint32_t count, std::uint8_t value);

  // Plain RAM, bypassing the video window (for the BIOS data area and the DOS structures).
  std::uint8_t* ram() { return ram_.data(); }

 private:
  bool InVideoWindow(std::uint32_t linear) const {
    return video_ != nullptr && linear >= kVideoWindowStart && linear < kVideoWindowEnd;
  }
  // Where `length` bytes stored at window `offset` go when the adapter lets them through, or null.
  std::uint8_t* DirectByte(std::uint32_t offset, std::uint32_t length) const {
    if (direct_.bytes == nullptr || offset + length > direct_.size || now_ps_ >= direct_.until_ps)
      return nullptr;
    return direct_.At(offset);
  }

  const Picoseconds& now_ps_;
  std::array<std::uint8_t, kSize> ram_;
  VideoMemory* video_ = nullptr;
  // Kept here rather than behind the adapter, one load nearer every store.
  VideoMemory::DirectStores direct_;
};

}  // namespace pc
