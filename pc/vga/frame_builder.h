// SPDX-License-Identifier: GPL-2.0-or-later
// Two frames, one being drawn and the last finished one, each row with the identity and key it
// was drawn from: a line whose identity or key matches what a row already shows is copied or
// kept, not drawn again. The last frame's rows are also found by their identities wherever they
// lie, so that a picture scrolled by whole scan lines is copied row by row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/core/machine_state.h"
#include "pc/core/observer.h"
#include "pc/vga/line_renderer.h"

namespace pc {

class FrameBuilder {
 public:
  FrameBuilder();

  // Makes the frame being drawn `width` x `height`.
  void BeginFrame(int width, int height);
  int width() const { return frames_[drawing_].frame.width; }
  int height() const { return frames_[drawing_].frame.height; }
  // True if row `y` of the frame being drawn holds the pixels of `line` already or could take
  // them from the last frame, nothing having changed since either was drawn.
  bool Reuse(int y, const LineIdentity& line, LineRenderer& renderer);
  // Row `y` of the frame being drawn: the pixels of `key`, rendered only if no row to hand
  // already holds them.
  void DrawLine(int y, const LineIdentity& line, std::span<const std::uint8_t> key,
                LineRenderer& renderer);
  // Ends the frame being drawn, its rows_changed and the display's `palette` filled in; it
  // becomes the last frame, and the other one is drawn next.
  const Frame& FinishFrame(std::uint64_t number, Picoseconds time_ps,
                           const std::array<std::uint32_t, 256>& palette);
  // Empty until the first frame is finished.
  const Frame& last_frame() const { return frames_[1 - drawing_].frame; }

  // The frame being drawn, its size and first `rows_drawn` rows of pixels: what a load in the
  // middle of a frame needs to finish it. The rest is a cache of what was drawn, and a load marks
  // it empty, so that the next frame is drawn whole and every row of it counts as changed. The
  // last frame is not saved: a host waits for the next frame after a load.
  void SerializeState(StateSerializer& state, int rows_drawn);

 private:
  struct Buffer {
    Frame frame;
    std::vector<std::uint8_t> keys;          // kMaxLineKeyBytes a row
    std::vector<std::uint32_t> key_lengths;  // 0: the row holds nothing known
    // A hash of each row's key: most keys that differ are told apart here, without reading the
    // stored key, which the pixels drawn since have mostly pushed out of the cache.
    std::vector<std::uint64_t> key_fingerprints;
    // The renderer's hash of each row's colours, so that a palette change is checked against them
    // without reading the stored key either.
    std::vector<std::uint64_t> colour_fingerprints;
    std::vector<LineIdentity> identities;
    // The rows by their identities, open addressing on a hash of them: row + 1, 0 for an empty
    // slot. Built only when the next frame first looks a row up: most frames never do.
    std::vector<std::uint32_t> rows_by_identity;
    bool rows_indexed = false;
    // The newest versions among the rows' identities: a line with a newer one matches no row.
    std::uint64_t newest_registers = 0;
    std::uint64_t newest_palette = 0;
    std::uint64_t newest_memory = 0;
  };
  void CopyRow(const Buffer& from, int from_y, Buffer& to, int to_y);
  static void MarkEmpty(Buffer& buffer);
  static void SetIdentity(Buffer& buffer, int y, const LineIdentity& line);
  static std::size_t Slot(const Buffer& buffer, const LineIdentity& line);
  static void IndexRows(Buffer& buffer);
  // The row of `buffer` drawn from `line`, or -1.
  static int FindRow(Buffer& buffer, const LineIdentity& line);
  static bool KeyMatches(const Buffer& buffer, int y, std::span<const std::uint8_t> key,
                         std::uint64_t fingerprint);
  // The finished frame's rows_changed, against the frame shown before it.
  static void MarkChangedRows(Buffer& finished, const Buffer& before);
  // Row `y` of `buffer` drawn from the same memory and registers as `line`, under a palette
  // that gives it the same colours.
  static bool SameButForPalette(const Buffer& buffer, int y, const LineIdentity& line,
                                LineRenderer& renderer);

  std::array<Buffer, 2> frames_;
  int drawing_ = 0;
};

}  // namespace pc
