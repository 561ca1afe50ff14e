// SPDX-License-Identifier: GPL-2.0-or-later
// The 1 MiB real-mode address space: conventional RAM, with the video window A0000h-BFFFFh
// handed to the display adapter once one is attached.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/core/devices.h"
#include "pc/core/machine_state.h"

namespace pc {

class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x100000;
  static constexpr std::uint32_t kVideoWindowStart = 0xA0000;
  static constexpr std::uint32_t kVideoWindowEnd = 0xC0000;

  // `now_ps`: the machine's clock, which decides whether a video store may take the fast path.
  explicit Memory(const Picoseconds& now_ps) : now_ps_(now_ps) { ram_.fill(0); }

  void AttachVideoMemory(VideoMemory* video) {
    if (video_ != nullptr) video_->AttachDirectStores(nullptr);
    direct_ = {};
    video_ = video;
    if (video_ != nullptr) video_->AttachDirectStores(&direct_);
  }

  static std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return Wrap((static_cast<std::uint32_t>(segment) << 4) + offset);
  }
  // Without the A20 line an address past the last byte wraps to the first.
  static std::uint32_t Wrap(std::uint32_t linear) { return linear & (kSize - 1); }

  // Every access wraps its address, so that none can leave the address space.
  std::uint8_t Read(std::uint32_t linear) const {
    linear = Wrap(linear);
    if (InVideoWindow(linear)) return video_->ReadVideoMemory(linear - kVideoWindowStart);
    return ram_[linear];
  }
  // A store cannot fail: noexcept keeps the calls to it plain in the page's build, where a call
  // that might throw goes out through JavaScript and back.
  void Write(std::uint32_t linear, std::uint8_t value) noexcept {
    linear = Wrap(linear);
    const std::uint32_t offset = linear - kVideoWindowStart;  // huge below the window
    if (Direct(offset, 1)) {
      video_->StoreDirect(offset, value);
      return;
    }
    if (InVideoWindow(linear)) {
      video_->WriteVideoMemory(linear - kVideoWindowStart, value);
      return;
    }
    ram_[linear] = value;
  }
  std::uint16_t ReadWord(std::uint32_t linear) const {
    return static_cast<std::uint16_t>(Read(linear) | (Read(linear + 1) << 8));
  }
  void WriteWord(std::uint32_t linear, std::uint16_t value) noexcept {
    linear = Wrap(linear);
    const std::uint32_t offset = linear - kVideoWindowStart;
    // The two bytes are neighbours in one group of four unless the first is its last.
    if ((offset & 3) != 3 && Direct(offset, 2)) {
      video_->StoreDirectWord(offset, value);
      return;
    }
    if (video_ != nullptr && linear >= kVideoWindowStart && linear + 1 < kVideoWindowEnd) {
      video_->WriteVideoMemoryWord(linear - kVideoWindowStart, value);
      return;
    }
    Write(linear, static_cast<std::uint8_t>(value));
    Write(linear + 1, static_cast<std::uint8_t>(value >> 8));
  }

  // Copies `count` bytes as if through a buffer, so overlapping ranges move intact.
  void Move(std::uint32_t destination, std::uint32_t source, std::uint32_t count);
  void Fill(std::uint32_t destination, std::uint32_t count, std::uint8_t value);

  // Plain RAM, bypassing the video window (for the BIOS data area and the DOS structures).
  std::uint8_t* ram() { return ram_.data(); }

  // The RAM; the fast path's record is the adapter's to set again.
  void SerializeState(StateSerializer& state) { state.Bytes(ram_.data(), ram_.size()); }

 private:
  bool InVideoWindow(std::uint32_t linear) const {
    return video_ != nullptr && linear >= kVideoWindowStart && linear < kVideoWindowEnd;
  }
  // Whether `length` bytes stored at window `offset` may take the adapter's fast path. The size
  // is 0 while it takes none, so that one comparison also keeps out every address outside the
  // window.
  bool Direct(std::uint32_t offset, std::uint32_t length) const {
    return std::uint64_t{offset} + length <= direct_.size && now_ps_ < direct_.until_ps;
  }
  std::array<std::uint8_t, kSize> ram_;
  const Picoseconds& now_ps_;
  VideoMemory* video_ = nullptr;
  // Kept here rather than behind the adapter, one load nearer every store.
  VideoMemory::DirectStores direct_;
};

}  // namespace pc
