// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing frames row by row, reusing rows whose keys are unchanged.
#include "pc/vga/frame_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/vga/line_keys.h"

namespace pc {

// Keeps two frame buffers that trade places in FinishFrame, so the one being drawn still holds the
// rows of two frames ago beside the last finished frame. After BeginFrame a line goes to Reuse,
// which compares identities and copies or keeps a row; where that returns false, DrawLine takes
// the line's key and renders only if neither the row nor the one above matches it. The pixels,
// key, fingerprints and identity of a row must change together, since later frames judge the
// pixels by them. A key length of 0 marks a row whose contents are unknown.
FrameBuilder::FrameBuilder() = default;

// At an unchanged size the old rows and their keys stay, which is what lets lines be recognised
// from two frames ago. A new size clears them all, key lengths included, so no row can match until
// it is drawn.
void FrameBuilder::BeginFrame(int width, int height) {
  Buffer& buffer = frames_[drawing_];
  // The rows are about to be overwritten, so an index built while this was the last frame would
  // point at the wrong lines.
  buffer.rows_indexed = false;
  if (buffer.frame.width == width && buffer.frame.height == height) return;
  buffer.frame.width = width;
  buffer.frame.height = height;
  buffer.frame.pixels.assign(static_cast<std::size_t>(width) * height, 0u);
  buffer.frame.indexes.assign(static_cast<std::size_t>(width) * height, 0);
  buffer.keys.assign(static_cast<std::size_t>(height) * kMaxLineKeyBytes, 0);
  buffer.key_lengths.assign(static_cast<std::size_t>(height), 0);
  buffer.key_fingerprints.assign(static_cast<std::size_t>(height), 0);
  buffer.colour_fingerprints.assign(static_cast<std::size_t>(height), 0);
  buffer.identities.assign(static_cast<std::size_t>(height), LineIdentity{});
  // A power of two, so that Slot can mask instead of divide, and larger than twice the rows: 400
  // rows ask for 801 and get 1024 slots. The added 1 leaves one empty slot even for a height of 0.
  buffer.rows_by_identity.assign(std::bit_ceil(2 * static_cast<std::size_t>(height) + 1), 0);
}

void FrameBuilder::SerializeState(StateSerializer& state, int rows_drawn) {
  Buffer& buffer = frames_[drawing_];
  int width = buffer.frame.width;
  int height = buffer.frame.height;
  state(width);
  state(height);
  if (state.loading()) {
    // Only the frame being drawn takes another size, as a frame's start would make it: the
    // last frame, which a host may still hold, keeps its buffers.
    if (width < 0 || height < 0 || static_cast<std::size_t>(width) * height > 4096 * 4096)
      StateSerializer::Fail("a frame of an impossible size");
    // Sizes the buffers before the pixels are read into them. It returns early when the size is
    // unchanged, so both buffers still have to be marked empty afterwards.
    BeginFrame(width, height);
    MarkEmpty(frames_[0]);
    MarkEmpty(frames_[1]);
  }
  // Limited to the frame's height, so that the byte counts below never run past the buffers; a
  // negative count becomes no rows.
  const std::size_t rows = static_cast<std::size_t>(std::clamp(rows_drawn, 0, height));
  state.Bytes(buffer.frame.pixels.data(),
              rows * static_cast<std::size_t>(width) * sizeof(std::uint32_t));
  state.Bytes(buffer.frame.indexes.data(), rows * static_cast<std::size_t>(width));
}

// The identities, keys and pixels stay in place but are no longer consulted: the zero lengths and
// colour fingerprints guard them.
void FrameBuilder::MarkEmpty(Buffer& buffer) {
  std::fill(buffer.key_lengths.begin(), buffer.key_lengths.end(), 0u);
  std::fill(buffer.colour_fingerprints.begin(), buffer.colour_fingerprints.end(), 0u);
  buffer.rows_indexed = false;
  buffer.newest_registers = 0;
  buffer.newest_palette = 0;
  buffer.newest_memory = 0;
}

std::size_t FrameBuilder::Slot(const Buffer& buffer, const LineIdentity& line) {
  const ScanLinePosition& position = line.position;
  std::uint64_t hash =
      (line.memory ^ line.registers << 40 ^ line.palette << 20) * 0x9E3779B97F4A7C15ull;
  hash ^=
      (std::uint64_t{position.row_start} << 16 | static_cast<std::uint64_t>(position.row_scan)) *
      0xC2B2AE3D27D4EB4Full;
  hash ^= static_cast<std::uint64_t>(position.pixel_panning) << 8 ^
          static_cast<std::uint64_t>(line.characters) << 20;
  // Only the low bits choose the slot, while the multiplications mix best into the high ones, so
  // these are folded down. Lines that still collide are told apart by comparing identities.
  hash ^= hash >> 29;
  return static_cast<std::size_t>(hash) & (buffer.rows_by_identity.size() - 1);
}

// The newest versions only rise here, even when the row that held one is replaced. They are upper
// bounds: one that is too high costs FindRow a needless lookup but never hides a row.
void FrameBuilder::SetIdentity(Buffer& buffer, int y, const LineIdentity& line) {
  buffer.identities[static_cast<std::size_t>(y)] = line;
  buffer.newest_registers = std::max(buffer.newest_registers, line.registers);
  buffer.newest_palette = std::max(buffer.newest_palette, line.palette);
  buffer.newest_memory = std::max(buffer.newest_memory, line.memory);
}

void FrameBuilder::IndexRows(Buffer& buffer) {
  std::fill(buffer.rows_by_identity.begin(), buffer.rows_by_identity.end(), 0u);
  // At most one slot a row in a table twice the rows' size: there is always an empty one.
  const std::size_t mask = buffer.rows_by_identity.size() - 1;
  // Rows go in from the top, so among equal identities the topmost is the one found.
  for (std::size_t row = 0; row < buffer.identities.size(); ++row) {
    if (buffer.key_lengths[row] == 0) continue;
    const LineIdentity& line = buffer.identities[row];
    for (std::size_t slot = Slot(buffer, line);; slot = (slot + 1) & mask) {
      std::uint32_t& entry = buffer.rows_by_identity[slot];
      if (entry == 0) {
        // Stored one higher because 0 means an empty slot: row 0 is entered as 1.
        entry = static_cast<std::uint32_t>(row) + 1;
        break;
      }
      if (buffer.identities[entry - 1] == line) break;  // an equal row above already answers
    }
  }
  buffer.rows_indexed = true;
}

int FrameBuilder::FindRow(Buffer& buffer, const LineIdentity& line) {
  if (line.registers > buffer.newest_registers || line.palette > buffer.newest_palette ||
      line.memory > buffer.newest_memory)
    return -1;
  // The index stays valid while this is the last frame, because its rows are not written until it
  // is drawn again, and BeginFrame then clears the flag.
  if (!buffer.rows_indexed) IndexRows(buffer);
  const std::size_t mask = buffer.rows_by_identity.size() - 1;
  for (std::size_t slot = Slot(buffer, line);; slot = (slot + 1) & mask) {
    const std::uint32_t entry = buffer.rows_by_identity[slot];
    // Entries are never removed singly, so an empty slot ends the probe: an equal row would have
    // been placed there or earlier.
    if (entry == 0) return -1;
    const std::size_t row = entry - 1;
    if (buffer.identities[row] == line) return static_cast<int>(row);
  }
}

// Both frames must have the same width, which the caller checks; heights may differ. Only the used
// part of the key is copied, as its length bounds later comparisons.
void FrameBuilder::CopyRow(const Buffer& from, int from_y, Buffer& to, int to_y) {
  const std::size_t width = static_cast<std::size_t>(to.frame.width);
  const auto from_row = static_cast<std::size_t>(from_y);
  const auto to_row = static_cast<std::size_t>(to_y);
  std::memcpy(to.frame.pixels.data() + to_row * width, from.frame.pixels.data() + from_row * width,
              width * sizeof(std::uint32_t));
  std::memcpy(to.frame.indexes.data() + to_row * width,
              from.frame.indexes.data() + from_row * width, width);
  std::memcpy(to.keys.data() + to_row * kMaxLineKeyBytes,
              from.keys.data() + from_row * kMaxLineKeyBytes, from.key_lengths[from_row]);
  to.key_lengths[to_row] = from.key_lengths[from_row];
  to.key_fingerprints[to_row] = from.key_fingerprints[from_row];
  to.colour_fingerprints[to_row] = from.colour_fingerprints[from_row];
  SetIdentity(to, to_y, from.identities[from_row]);
}

bool FrameBuilder::Reuse(int y, const LineIdentity& line, LineRenderer& renderer) {
  Buffer& buffer = frames_[drawing_];
  // A line outside the frame has nothing to draw, so it counts as done.
  if (y < 0 || y >= buffer.frame.height) return true;
  const std::size_t row = static_cast<std::size_t>(y);
  if (buffer.key_lengths[row] != 0 && buffer.identities[row] == line) {
    SetIdentity(buffer, y, line);
    return true;
  }
  Buffer& last = frames_[1 - drawing_];
  // An unsized buffer has an empty index table, for which Slot's mask would be meaningless.
  const bool last_usable = last.frame.width == buffer.frame.width && !last.rows_by_identity.empty();
  if (last_usable) {
    // The same position is tried before the index, so a still picture is copied without building
    // it. The height check matters because the last frame may have been shorter.
    if (y < last.frame.height && last.key_lengths[row] != 0 && last.identities[row] == line) {
      CopyRow(last, y, buffer, y);
      return true;
    }
    // Equal identities give equal pixels wherever the row lies.
    const int found = FindRow(last, line);
    // After a scroll up by 8 scan lines, for example, the line for row 0 is found at row 8 of the
    // last frame.
    if (found >= 0) {
      CopyRow(last, found, buffer, y);
      return true;
    }
  }
  // A raster effect: the palette changed, but not the colours this row shows.
  if (SameButForPalette(buffer, y, line, renderer)) {
    // Recording the new palette version lets the next comparison succeed on the identity alone.
    SetIdentity(buffer, y, line);
    return true;
  }
  if (last_usable && y < last.frame.height && SameButForPalette(last, y, line, renderer)) {
    CopyRow(last, y, buffer, y);
    // CopyRow brought the old identity along with its older palette version; this replaces it, so
    // it has to come second.
    SetIdentity(buffer, y, line);
    return true;
  }
  return false;
}

bool FrameBuilder::SameButForPalette(const Buffer& buffer, int y, const LineIdentity& line,
                                     LineRenderer& renderer) {
  // The tests run from cheap to dear: the stored key is handed to the renderer only when the row
  // has a colour fingerprint and the identities agree apart from the palette.
  const auto row = static_cast<std::size_t>(y);
  // Only a row of 16 colours can tell (a 256-colour row shows any of the palette).
  return buffer.colour_fingerprints[row] != 0 && buffer.identities[row].SameButForPalette(line) &&
         renderer.SameUnderThisPalette(buffer.keys.data() + row * kMaxLineKeyBytes,
                                       buffer.colour_fingerprints[row], line);
}

namespace {

// Keys that differ mostly do so in their first words (the header's colours or palette generation,
// the first cells): a loop that stops there costs less than a call to memcmp.
bool SameBytes(const std::uint8_t* first, const std::uint8_t* second, std::size_t count) {
  std::size_t offset = 0;
  for (; offset + 8 <= count; offset += 8) {
    std::uint64_t first_word = 0;
    std::uint64_t second_word = 0;
    std::memcpy(&first_word, first + offset, 8);
    std::memcpy(&second_word, second + offset, 8);
    if (first_word != second_word) return false;
  }
  // The tail that fills no whole word: of 29 bytes, three words are compared above and five bytes
  // here.
  for (; offset < count; ++offset) {
    if (first[offset] != second[offset]) return false;
  }
  return true;
}

}  // namespace

// Length and fingerprint only rule rows out. Different keys can share a fingerprint, so the bytes
// have the last word.
bool FrameBuilder::KeyMatches(const Buffer& buffer, int y, std::span<const std::uint8_t> key,
                              std::uint64_t fingerprint) {
  return buffer.key_lengths[y] == key.size() && buffer.key_fingerprints[y] == fingerprint &&
         SameBytes(buffer.keys.data() + static_cast<std::size_t>(y) * kMaxLineKeyBytes, key.data(),
                   key.size());
}

void FrameBuilder::DrawLine(int y, const LineIdentity& line, std::span<const std::uint8_t> key,
                            LineRenderer& renderer) {
  Buffer& buffer = frames_[drawing_];
  if (y < 0 || y >= buffer.frame.height) return;
  // Comes before the key test because a line can have new versions and yet the same key, after a
  // write that does not alter what it shows. The kept row then passes Reuse by identity next time.
  SetIdentity(buffer, y, line);
  const std::uint64_t fingerprint = KeyFingerprint(key);
  // The row still shows this line from two frames ago: nothing to do.
  if (KeyMatches(buffer, y, key, fingerprint)) return;

  const std::size_t width = static_cast<std::size_t>(buffer.frame.width);
  std::uint32_t* row = buffer.frame.pixels.data() + static_cast<std::size_t>(y) * width;
  std::uint8_t* indexes = buffer.frame.indexes.data() + static_cast<std::size_t>(y) * width;
  // The row above lies in the same buffer, so its pixels agree with its stored key whether they
  // were drawn in this frame or kept from an older one.
  if (y > 0 && KeyMatches(buffer, y - 1, key, fingerprint)) {
    // A repeated scan line (line doubling, a blank band).
    std::memcpy(row, row - width, width * sizeof *row);
    std::memcpy(indexes, indexes - width, width);
  } else {
    renderer.Render(key.data(), row, indexes, buffer.frame.width);
  }
  // The key must fit in kMaxLineKeyBytes, or it would run into the next row's.
  std::memcpy(buffer.keys.data() + static_cast<std::size_t>(y) * kMaxLineKeyBytes, key.data(),
              key.size());
  buffer.key_lengths[y] = static_cast<std::uint32_t>(key.size());
  buffer.key_fingerprints[y] = fingerprint;
  buffer.colour_fingerprints[y] = renderer.ColoursFingerprint(key.data());
}

void FrameBuilder::MarkChangedRows(Buffer& finished, const Buffer& before) {
  std::vector<std::uint8_t>& changed = finished.frame.rows_changed;
  const auto height = static_cast<std::size_t>(finished.frame.height);
  // Every row starts as changed, so the early return for a new size and the skipped unknown rows,
  // such as those after a load, report a change.
  changed.assign(height, 1);
  if (before.frame.width != finished.frame.width || before.frame.height != finished.frame.height)
    return;
  // Equal identities or equal keys give equal pixels; a row not known to either may have changed.
  for (std::size_t row = 0; row < height; ++row) {
    if (finished.key_lengths[row] == 0 || before.key_lengths[row] == 0) continue;
    // The key catches what the identity misses: a row reused under a changed palette has a newer
    // identity but still the same key.
    const bool same =
        finished.identities[row] == before.identities[row] ||
        KeyMatches(finished, static_cast<int>(row),
                   {before.keys.data() + row * kMaxLineKeyBytes, before.key_lengths[row]},
                   before.key_fingerprints[row]);
    changed[row] = same ? 0 : 1;
  }
}

const Frame& FrameBuilder::FinishFrame(std::uint64_t number, Picoseconds time_ps,
                                       const std::array<std::uint32_t, 256>& palette) {
  Buffer& finished = frames_[drawing_];
  finished.frame.number = number;
  finished.frame.time_ps = time_ps;
  finished.frame.palette = palette;
  // Must precede the swap, while the other buffer is still the frame shown before this one.
  MarkChangedRows(finished, frames_[1 - drawing_]);
  drawing_ = 1 - drawing_;
  // The reference points into the buffer itself: its contents hold until the next frame is
  // finished and drawing returns to this buffer.
  return finished.frame;
}

}  // namespace pc
