// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's state as bytes, for checkpoints within one process: each part lists its fields
// once, in one function that both saves and loads them, so that the two cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace pc {

// Every component's part of a checkpoint starts at a multiple of this, so that the unchanged
// pages of two checkpoints line up (host::CheckpointStore shares them).
inline constexpr std::size_t kStatePageSize = 4096;

class StateSerializer {
 public:
  // Appends to `out`.
  static StateSerializer Saving(std::vector<std::uint8_t>& out) {
    return StateSerializer(&out, {});
  }
  // Reads from `in`; a read past its end, or a size that differs from the object's, throws
  // std::runtime_error (a checkpoint of another build or another machine).
  static StateSerializer Loading(std::span<const std::uint8_t> in) {
    return StateSerializer(nullptr, in);
  }

  bool loading() const { return out_ == nullptr; }

  // A part that lists its own fields, or else the bytes of a plain field or struct, in place.
  template <class T>
  void operator()(T& value) {
    if constexpr (requires(StateSerializer & state) { value.SerializeState(state); }) {
      value.SerializeState(*this);
    } else {
      static_assert(std::is_trivially_copyable_v<T>, "a part that lists no fields of its own");
      Bytes(&value, sizeof value);
    }
  }
  // A container by value: its size, then its elements.
  template <class T>
  void operator()(std::vector<T>& values) {
    Sized(values);
  }
  template <class T>
  void operator()(std::deque<T>& values) {
    Sized(values);
  }
  void operator()(std::string& text) { Sized(text); }
  void operator()(std::filesystem::path& path) {
    std::string text = path.string();
    Sized(text);
    if (loading()) path = text;
  }

  // Bytes of a buffer that keeps its size for the machine's life (memory, planes): only its
  // contents, checked against the size saved.
  void Bytes(void* data, std::size_t size) {
    if (loading()) {
      Take(data, size);
    } else {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      out_->insert(out_->end(), bytes, bytes + size);
    }
  }
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void FixedBuffer(std::vector<T>& values) {
    std::uint64_t size = values.size();
    (*this)(size);
    if (size != values.size()) Fail("a buffer of another size");
    Bytes(values.data(), values.size() * sizeof(T));
  }

  // Pads to the next page boundary (saving) or skips the padding (loading).
  void AlignToPage() {
    const std::size_t at = loading() ? offset_ : out_->size();
    const std::size_t padding = (kStatePageSize - at % kStatePageSize) % kStatePageSize;
    if (loading()) {
      if (in_.size() - offset_ < padding) Fail("a checkpoint cut short");
      offset_ += padding;
    } else {
      out_->insert(out_->end(), padding, 0);
    }
  }

  // Where a load stands; a whole load ends at the end of its bytes.
  std::size_t offset() const { return offset_; }
  bool at_end() const { return offset_ == in_.size(); }

  // Refuses the checkpoint with `what` as the reason.
  [[noreturn]] static void Fail(const char* what);

 private:
  StateSerializer(std::vector<std::uint8_t>* out, std::span<const std::uint8_t> in)
      : out_(out), in_(in) {}

  template <class Container>
  void Sized(Container& values) {
    using Value = typename Container::value_type;
    std::uint64_t size = values.size();
    (*this)(size);
    if (loading()) {
      // Every element takes at least a byte (a plain one its size), so that a damaged size is
      // refused before it is allocated.
      constexpr std::size_t kLeastBytes = std::is_trivially_copyable_v<Value> ? sizeof(Value) : 1;
      if (size > (in_.size() - offset_) / kLeastBytes) Fail("a checkpoint cut short");
      values.resize(static_cast<std::size_t>(size));
    }
    if constexpr (std::is_trivially_copyable_v<Value> &&
                  !std::is_same_v<Container, std::deque<Value>>) {
      Bytes(values.data(), values.size() * sizeof(Value));
    } else {
      for (auto& value : values) (*this)(value);
    }
  }

  void Take(void* data, std::size_t size) {
    if (size > in_.size() - offset_) Fail("a checkpoint cut short");
    if (size == 0) return;  // an empty container's data() may be null, which memcpy may not take
    std::memcpy(data, in_.data() + offset_, size);
    offset_ += size;
  }

  std::vector<std::uint8_t>* out_;
  std::span<const std::uint8_t> in_;
  std::size_t offset_ = 0;
};

}  // namespace pc
