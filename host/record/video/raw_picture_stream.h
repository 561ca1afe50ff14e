// SPDX-License-Identifier: GPL-2.0-or-later
// The stream of raw pictures that the recorder sends to its picture encoder: a live Matroska
// stream (sizes left open) with one uncompressed video track, each picture in a cluster of its
// own that carries its timestamp in microseconds, so that every frame keeps its own time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace record {

enum class RawPictureFormat {
  kI420,  // 8-bit Y, then Cb and Cr at half size each way
  kBgr0,  // 4 bytes a pixel: blue, green, red, unused (0x00RRGGBB in little-endian words)
};

// What opens the stream: the EBML header, the segment, its timestamp scale and the one track.
std::vector<std::uint8_t> RawPictureStreamHeader(int width, int height, RawPictureFormat format);

// What precedes a picture of `picture_bytes` bytes shown from `time_us` on: its cluster and the
// block that holds it.
std::vector<std::uint8_t> RawPictureHeader(std::int64_t time_us, std::size_t picture_bytes);

}  // namespace record
