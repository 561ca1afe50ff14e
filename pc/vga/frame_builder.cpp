// Drawing frames row by row, reusing rows whose keys are unchanged.
#include "pc/vga/frame_builder.h"

#include <algorithm>
#include <cstring>

namespace pc {

FrameBuilder::FrameBuilder() = default;

void FrameBuilder::BeginFrame(int width, int height) {
  Buffer& buffer = frames_[drawing_];
  if (buffer.frame.width == width && buffer.frame.height == height) return;
  buffer.frame.width = width;
  buffer.frame.height = height;
  buffer.frame.pixels.assign(static_cast<std::size_t>(width) * height, 0u);
  buffer.keys.assign(static_cast<std::size_t>(height) * kMaxLineKeyBytes, 0);
  buffer.key_lengths.assign(static_cast<std::size_t>(height), 0);
  buffer.inputs.assign(static_cast<std::size_t>(height), LineInputs{});
}

void FrameBuilder::CopyRow(const Buffer& from, Buffer& to, int y) {
  const std::size_t width = static_cast<std::size_t>(to.frame.width);
  const std::size_t row = static_cast<std::size_t>(y);
  std::memcpy(to.frame.pixels.data() + row * width, from.frame.pixels.data() + row * width,
              width * sizeof(std::uint32_t));
  std::memcpy(to.keys.data() + row * kMaxLineKeyBytes, from.keys.data() + row * kMaxLineKeyBytes,
              from.key_lengths[row]);
  to.key_lengths[row] = from.key_lengths[row];
  to.inputs[row] = from.inputs[row];
}

bool FrameBuilder::Reuse(int y, const LineInputs& inputs) {
  Buffer& buffer = frames_[drawing_];
  if (y < 0 || y >= buffer.frame.height) return true;
  const std::size_t row = static_cast<std::size_t>(y);
  if (buffer.key_lengths[row] != 0 && buffer.inputs[row] == inputs) return true;
  const Buffer& last = frames_[1 - drawing_];
  if (last.frame.width == buffer.frame.width && y < last.frame.height &&
      last.key_lengths[row] != 0 && last.inputs[row] == inputs) {
    CopyRow(last, buffer, y);
    return true;
  }
  return false;
}

bool FrameBuilder::KeyMatches(const Buffer& buffer, int y, std::span<const std::uint8_t> key) {
  return buffer.key_lengths[y] == key.size() &&
         std::memcmp(buffer.keys.data() + static_cast<std::size_t>(y) * kMaxLineKeyBytes,
                     key.data(), key.size()) == 0;
}

void FrameBuilder::DrawLine(int y, const LineInputs& inputs, std::span<const std::uint8_t> key,
                            LineRenderer& renderer) {
  Buffer& buffer = frames_[drawing_];
  if (y < 0 || y >= buffer.frame.height) return;
  buffer.inputs[static_cast<std::size_t>(y)] = inputs;
  // The row still shows this line from two frames ago: nothing to do.
  if (KeyMatches(buffer, y, key)) return;

  const std::size_t width = static_cast<std::size_t>(buffer.frame.width);
  std::uint32_t* row = buffer.frame.pixels.data() + static_cast<std::size_t>(y) * width;
  const Buffer& last = frames_[1 - drawing_];
  if (y > 0 && KeyMatches(buffer, y - 1, key)) {
    // A repeated scan line (line doubling, a blank band).
    std::memcpy(row, row - width, width * sizeof *row);
  } else if (last.frame.width == buffer.frame.width && y < last.frame.height &&
             KeyMatches(last, y, key)) {
    std::memcpy(row, last.frame.pixels.data() + y * width, width * sizeof *row);
  } else {
    renderer.Render(key.data(), row, buffer.frame.width);
  }
  std::memcpy(buffer.keys.data() + static_cast<std::size_t>(y) * kMaxLineKeyBytes, key.data(),
              key.size());
  buffer.key_lengths[y] = static_cast<std::uint32_t>(key.size());
}

const Frame& FrameBuilder::FinishFrame(std::uint64_t number, Picoseconds time_ps) {
  Buffer& finished = frames_[drawing_];
  finished.frame.number = number;
  finished.frame.time_ps = time_ps;
  drawing_ = 1 - drawing_;
  return finished.frame;
}

}  // namespace pc
