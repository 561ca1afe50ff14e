// SPDX-License-Identifier: GPL-2.0-or-later
// EBML elements written with 8-byte sizes (the open-ended "unknown" size for the segment and
// each cluster), which every Matroska reader takes and which keep each element's size simple.
#include "host/record/video/raw_picture_stream.h"

#include <initializer_list>
#include <string_view>

namespace record {
namespace {

// All 56 value bits set is the pattern EBML reserves for an unknown size, so no real size may
// equal it.
constexpr std::uint64_t kUnknownSize = 0x00FFFFFFFFFFFFFF;
constexpr std::uint64_t kNanosecondsPerTick = 1000;  // timestamps in microseconds

using Bytes = std::vector<std::uint8_t>;

// IDs carry their own length marker, so they go out as they are, without leading zero bytes:
// 0x4286 becomes 42 86. Once a byte is written, later zero bytes are kept.
void PutId(Bytes& out, std::uint32_t id) {
  bool started = false;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<std::uint8_t>(id >> shift);
    if (byte != 0 || started) {
      out.push_back(byte);
      started = true;
    }
  }
}

// A size as an 8-byte variable-length integer.
void PutSize(Bytes& out, std::uint64_t size) {
  // The leading 0x01 marks an 8-byte integer and leaves 56 bits for the value: 300 becomes 01 00
  // 00 00 00 00 01 2C.
  out.push_back(0x01);
  for (int shift = 48; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(size >> shift));
}

void PutBigEndian(Bytes& out, std::uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The children are joined first because the size goes before them. An element whose length isn't
// known yet can't be built here; the segment and clusters write their ID and size directly.
Bytes Element(std::uint32_t id, std::initializer_list<Bytes> children) {
  Bytes payload;
  for (const Bytes& child : children) payload.insert(payload.end(), child.begin(), child.end());
  Bytes out;
  PutId(out, id);
  PutSize(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The value always takes 8 bytes, leading zeros included, which EBML allows for unsigned integers.
Bytes Unsigned(std::uint32_t id, std::uint64_t value) {
  Bytes out;
  PutId(out, id);
  PutSize(out, 8);
  PutBigEndian(out, value, 8);
  return out;
}

Bytes Text(std::uint32_t id, std::string_view text) {
  Bytes out;
  PutId(out, id);
  PutSize(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// The code must be four bytes long, so the second one ends in a zero byte, not the digit 0. Every
// format other than kI420 gets it.
Bytes FourCc(RawPictureFormat format) {
  if (format == RawPictureFormat::kI420) return {'I', '4', '2', '0'};
  return {'B', 'G', 'R', 0};
}

}  // namespace

// Goes out once, ahead of the first picture. Info and tracks follow the segment's open-ended size
// as its first children, so nothing has to be patched later and the stream can go down a pipe.
std::vector<std::uint8_t> RawPictureStreamHeader(int width, int height, RawPictureFormat format) {
  Bytes out = Element(0x1A45DFA3, {Unsigned(0x4286, 1),  // EBMLVersion
                                   Unsigned(0x42F7, 1),  // EBMLReadVersion
                                   Unsigned(0x42F2, 4),  // EBMLMaxIDLength
                                   Unsigned(0x42F3, 8),  // EBMLMaxSizeLength
                                   Text(0x4282, "matroska"), Unsigned(0x4287, 4),
                                   Unsigned(0x4285, 2)});  // DocType, its versions
  PutId(out, 0x18538067);                                  // Segment, open-ended
  PutSize(out, kUnknownSize);
  const Bytes info =
      Element(0x1549A966, {Unsigned(0x2AD7B1, kNanosecondsPerTick), Text(0x4D80, "vornask-record"),
                           Text(0x5741, "vornask-record")});
  const Bytes video = Element(0xE0, {Unsigned(0xB0, static_cast<std::uint64_t>(width)),
                                     Unsigned(0xBA, static_cast<std::uint64_t>(height)),
                                     Element(0x2EB524, {FourCc(format)})});  // ColourSpace
  const Bytes track = Element(0xAE, {Unsigned(0xD7, 1),                      // TrackNumber
                                     Unsigned(0x73C5, 1),                    // TrackUID
                                     Unsigned(0x83, 1),                      // video
                                     Unsigned(0x9C, 0),                      // not laced
                                     Text(0x86, "V_UNCOMPRESSED"), video});
  const Bytes tracks = Element(0x1654AE6B, {track});
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), tracks.begin(), tracks.end());
  return out;
}

// The caller must follow this with exactly `picture_bytes` bytes of picture, or the reader loses
// its place. Giving each picture its own cluster keeps the block's relative time at 0; that field
// has only 16 signed bits, about 32 ms in microsecond ticks.
std::vector<std::uint8_t> RawPictureHeader(std::int64_t time_us, std::size_t picture_bytes) {
  Bytes out;
  PutId(out, 0x1F43B675);  // Cluster, open-ended: the next one ends it
  PutSize(out, kUnknownSize);
  // One tick is a microsecond, so the time goes in unscaled; it must not be negative, as the cast
  // would make it huge.
  const Bytes timestamp = Unsigned(0xE7, static_cast<std::uint64_t>(time_us));
  out.insert(out.end(), timestamp.begin(), timestamp.end());
  PutId(out, 0xA3);  // SimpleBlock: track 1, time 0 from the cluster's, a key frame
  // The size counts the four block header bytes below as well: a picture of 256000 bytes gives
  // 256004.
  PutSize(out, 4 + picture_bytes);
  out.insert(out.end(), {0x81, 0x00, 0x00, 0x80});
  return out;
}

}  // namespace record
