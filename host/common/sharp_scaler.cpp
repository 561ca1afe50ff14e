// SPDX-License-Identifier: GPL-2.0-or-later
// Area-coverage weights in exact integers, a horizontal pass per source row kept between frames,
// and a vertical pass over bytes that the compiler turns into vector code.
#include "host/common/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "host/common/vector_clones.h"

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define HAVE_BYTE_SHUFFLES 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define HAVE_BYTE_SHUFFLES 1
#endif

// The byte loops run twice as wide with AVX2 (VECTOR_CLONES).

namespace host {
namespace {

// (1 - w) of a and w of b, w in 1/256, byte by byte with rounding: the weights add up to 256, so
// every sum fits 16 bits.
void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t weight_b,
                std::uint8_t* out, std::size_t count) {
  // With a[i] = b[i] = 255 the sum is 255 * 256 + 128 = 65408, the largest there is, so the cast
  // to 16 bits loses nothing.
  const auto weight_a = static_cast<std::uint16_t>(SharpScaler::kWholeWeight - weight_b);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(a[i] * weight_a + b[i] * weight_b + 128) >> 8);
  }
}

// Adds one source row's share to the running 16-bit sums. The caller seeds them with 128 for
// rounding and passes weights that total 256, so no sum passes 65408; a larger total could wrap.
void AddWeightedBytes(const std::uint8_t* row, std::uint16_t weight, std::uint16_t* sums,
                      std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    sums[i] = static_cast<std::uint16_t>(sums[i] + row[i] * weight);
}

#if defined(__x86_64__) && HAVE_BYTE_SHUFFLES
// Four output pixels at a time from the four dots at `bases[c]`: a shuffle picks each pixel's left
// and right dot, and the bytes are blended in 16-bit lanes. SSSE3 is in every x86-64 processor
// of the last fifteen years; the program still asks before using it.
__attribute__((target("ssse3"))) void BlendChunksByShuffle(const std::uint32_t* source_row,
                                                           const int* bases,
                                                           const std::uint8_t* masks,
                                                           const std::uint16_t* right_weights,
                                                           int chunk_count, std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(SharpScaler::kWholeWeight);
  const __m128i half = _mm_set1_epi16(128);
  for (int chunk = 0; chunk < chunk_count; ++chunk) {
    // Loads 16 bytes, that is four dots, however few the group needs, so bases[chunk] + 4 must not
    // pass the end of the row; the constructor makes no chunk where it would.
    const __m128i dots =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source_row + bases[chunk]));
    const __m128i left = _mm_shuffle_epi8(
        dots, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + chunk * 32)));
    const __m128i right = _mm_shuffle_epi8(
        dots, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + chunk * 32 + 16)));
    const auto* weights = reinterpret_cast<const __m128i*>(right_weights + chunk * 16);
    const __m128i right_low = _mm_loadu_si128(weights);
    const __m128i right_high = _mm_loadu_si128(weights + 1);
    // The products reach 255 * 256 = 65280, beyond a signed 16-bit lane, but mullo keeps the low
    // 16 bits whatever the sign, and the shift is the logical one, so the lanes act as unsigned.
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(left, zero),
                                                    _mm_sub_epi16(whole, right_low)),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(right, zero), right_low)),
                      half),
        8);
    const __m128i high = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(left, zero),
                                                    _mm_sub_epi16(whole, right_high)),
                                    _mm_mullo_epi16(_mm_unpackhi_epi8(right, zero), right_high)),
                      half),
        8);
    // packus reads its lanes as signed and clamps them to a byte; after the shift they are at most
    // 255, so nothing is clamped. Low before high keeps the pixel order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + chunk * 4), _mm_packus_epi16(low, high));
  }
}

bool HasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#elif HAVE_BYTE_SHUFFLES
// The same in WebAssembly's 128-bit vectors, which every browser that runs the page has.
void BlendChunksByShuffle(const std::uint32_t* source_row, const int* bases,
                          const std::uint8_t* masks, const std::uint16_t* right_weights,
                          int chunk_count, std::uint32_t* out) {
  const v128_t whole = wasm_i16x8_splat(SharpScaler::kWholeWeight);
  const v128_t half = wasm_i16x8_splat(128);
  for (int chunk = 0; chunk < chunk_count; ++chunk) {
    const v128_t dots = wasm_v128_load(source_row + bases[chunk]);
    // Swizzle gives zero for an index above 15; the masks hold only 0 to 15, as a dot lies at most
    // three past the chunk's base.
    const v128_t left = wasm_i8x16_swizzle(dots, wasm_v128_load(masks + chunk * 32));
    const v128_t right = wasm_i8x16_swizzle(dots, wasm_v128_load(masks + chunk * 32 + 16));
    const v128_t right_low = wasm_v128_load(right_weights + chunk * 16);
    const v128_t right_high = wasm_v128_load(right_weights + chunk * 16 + 8);
    const v128_t low = wasm_u16x8_shr(
        wasm_i16x8_add(
            wasm_i16x8_add(
                wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(left), wasm_i16x8_sub(whole, right_low)),
                wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(right), right_low)),
            half),
        8);
    const v128_t high = wasm_u16x8_shr(
        wasm_i16x8_add(
            wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(left),
                                          wasm_i16x8_sub(whole, right_high)),
                           wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(right), right_high)),
            half),
        8);
    wasm_v128_store(out + chunk * 4, wasm_u8x16_narrow_i16x8(low, high));
  }
}

bool HasByteShuffles() {
  return true;
}
#endif

}  // namespace

// Dot d covers [d * output, (d + 1) * output) and output pixel i covers [i * source,
// (i + 1) * source) on a line of source x output units; a dot's weight in a pixel is its overlap
// rounded at both ends, so the weights of a pixel add up to exactly kWholeWeight.
SharpScaler::Axis::Axis(int source_size, int output_size)
    : reach(static_cast<std::size_t>(source_size), RowSpan{output_size, 0}) {
  // 64-bit, since the products of the two sizes, times 512 in the rounding, can outgrow an int.
  const std::int64_t source = source_size;
  const std::int64_t output = output_size;
  // Turns units from the start of the pixel into 256ths, rounded to nearest. It gives 0 at 0 and
  // 256 at `source`, and each dot starts where the one before ended, so the differences add up to
  // 256. For 2 dots over 3 pixels, pixel 1 spans units 2 to 4 and dot 0 ends at 3:
  // rounded_share(1) = (512 + 2) / 4 = 128, and dots 0 and 1 get 128 each.
  const auto rounded_share = [source](std::int64_t units) {
    return static_cast<int>((units * kWholeWeight * 2 + source) / (source * 2));
  };
  first_tap.reserve(static_cast<std::size_t>(output_size) + 1);
  for (int pixel = 0; pixel < output_size; ++pixel) {
    first_tap.push_back(static_cast<int>(taps.size()));
    const std::int64_t start = pixel * source;
    const std::int64_t end = start + source;
    const auto first_dot = static_cast<int>(start / output);
    // The end is exclusive, hence the - 1: the last of 3 pixels over 2 dots ends at unit 6, and 6
    // / 3 would name dot 2, past the end of `reach`.
    const auto last_dot = static_cast<int>((end - 1) / output);
    for (int dot = first_dot; dot <= last_dot; ++dot) {
      const std::int64_t from = std::max<std::int64_t>(dot * output, start) - start;
      const std::int64_t to = std::min<std::int64_t>((dot + 1) * output, end) - start;
      const int weight = rounded_share(to) - rounded_share(from);
      // A sliver can round to nothing. Dropping it keeps the pixel out of the dot's reach and may
      // leave a single tap, which ComposeOutputRow can copy. A pixel still has at least one tap,
      // as its weights total 256.
      if (weight == 0) continue;
      taps.push_back({dot, weight});
      RowSpan& span = reach[static_cast<std::size_t>(dot)];
      // `reach` starts as first = output_size, end = 0, so the first share sets both ends and
      // later ones widen the span.
      span.first = std::min(span.first, pixel);
      span.end = std::max(span.end, pixel + 1);
    }
    // One pixel with three taps sends the whole axis down the general path. With an output at
    // least as large as the source this cannot happen, as a pixel is then no longer than a dot.
    if (taps.size() - static_cast<std::size_t>(first_tap.back()) > 2) at_most_two_taps = false;
  }
  first_tap.push_back(static_cast<int>(taps.size()));
}

// Sizes below 1 are raised to 1, since Axis divides by both. Members are initialised in the order
// of their declaration, and the axes and buffers use the raised sizes, so the sizes must stay
// declared first.
SharpScaler::SharpScaler(int source_width, int source_height, int output_width, int output_height)
    : source_width_(std::max(source_width, 1)),
      source_height_(std::max(source_height, 1)),
      output_width_(std::max(output_width, 1)),
      output_height_(std::max(output_height, 1)),
      across_(source_width_, output_width_),
      down_(source_height_, output_height_),
      across_rows_(static_cast<std::size_t>(source_height_) *
                   static_cast<std::size_t>(output_width_)),
      output_row_marks_(static_cast<std::size_t>(output_height_)),
      sums_(static_cast<std::size_t>(output_width_) * 4),
      scaled_sources_(static_cast<std::size_t>(source_height_) *
                      static_cast<std::size_t>(source_width_)),
      gathered_(static_cast<std::size_t>(output_width_) * 2) {
  if (across_.at_most_two_taps) {
    for (int pixel = 0; pixel < output_width_; ++pixel) {
      const Tap* tap = &across_.taps[static_cast<std::size_t>(across_.first_tap[pixel])];
      const int count = across_.first_tap[pixel + 1] - across_.first_tap[pixel];
      left_.push_back(tap[0].source);
      // A pixel inside a single dot names it twice, with a right weight of 0, so that the blend
      // loops need no branch.
      right_.push_back(count == 2 ? tap[1].source : tap[0].source);
      const auto weight = static_cast<std::uint16_t>(count == 2 ? tap[1].weight : 0);
      right_byte_weights_.insert(right_byte_weights_.end(), 4, weight);
    }
    // Four pixels whose dots lie within four of the row make a chunk for the shuffles; at a
    // magnification of 4/3 or more every group of four does, but for the row's last.
    for (int pixel = 0; pixel + 4 <= output_width_; pixel += 4) {
      const int base = left_[static_cast<std::size_t>(pixel)];
      // The first bound keeps the 16-byte load inside the row, the second keeps the dots within
      // those loaded. Stopping at the first group that fails, not skipping it, keeps the chunks an
      // unbroken run from pixel 0, which ScaleAcrossTwoTaps relies on. From 640 to 960 the group
      // at pixel 956 starts at dot 637, and 637 + 4 passes 640, so the last four pixels go to the
      // plain loop.
      if (base + 4 > source_width_ || right_[static_cast<std::size_t>(pixel + 3)] > base + 3) break;
      chunk_bases_.push_back(base);
      for (const std::vector<int>* dots : {&left_, &right_}) {
        for (int p = pixel; p < pixel + 4; ++p) {
          for (int byte = 0; byte < 4; ++byte) {
            // A byte's position within the 16 loaded. From 640 to 960 the first group has left
            // dots 0, 0, 1, 2, so its left mask is 0-3, 0-3, 4-7, 8-11.
            chunk_masks_.push_back(static_cast<std::uint8_t>(
                ((*dots)[static_cast<std::size_t>(p)] - base) * 4 + byte));
          }
        }
      }
    }
  }
}

// Shuffles do the leading groups of four; the gather and blend do the rest, which is the whole row
// where there are no shuffles or no chunks. It writes to `gathered_`, so two calls on one scaler
// must not overlap.
VECTOR_CLONES void SharpScaler::ScaleAcrossTwoTaps(const std::uint32_t* source_row,
                                                   std::uint32_t* out) {
  // Gathered first, then blended as bytes, which vectorises where the gather cannot.
  int first = 0;
#if HAVE_BYTE_SHUFFLES
  if (HasByteShuffles() && !chunk_bases_.empty()) {
    const auto chunk_count = static_cast<int>(chunk_bases_.size());
    BlendChunksByShuffle(source_row, chunk_bases_.data(), chunk_masks_.data(),
                         right_byte_weights_.data(), chunk_count, out);
    first = chunk_count * 4;
  }
#endif
  const int width = output_width_ - first;
  std::uint32_t* __restrict left = gathered_.data();
  std::uint32_t* __restrict right = left + width;
  const int* __restrict left_dots = left_.data() + first;
  const int* __restrict right_dots = right_.data() + first;
  const std::uint32_t* __restrict dots = source_row;
  for (int pixel = 0; pixel < width; ++pixel) {
    left[pixel] = dots[left_dots[pixel]];
    right[pixel] = dots[right_dots[pixel]];
  }
  const auto* left_bytes = reinterpret_cast<const std::uint8_t*>(left);
  const auto* right_bytes = reinterpret_cast<const std::uint8_t*>(right);
  const std::uint16_t* weights = right_byte_weights_.data() + static_cast<std::size_t>(first) * 4;
  auto* out_bytes = reinterpret_cast<std::uint8_t*>(out + first);
  const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  // The same sum as BlendBytes, but with a weight for each byte. Treating the four bytes alike
  // leaves a zero top byte zero, as 128 >> 8 is 0.
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint16_t weight = weights[i];
    out_bytes[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(left_bytes[i] * (kWholeWeight - weight) +
                                   right_bytes[i] * weight + 128) >>
        8);
  }
}

// Every byte of a pixel is blended, the top one too: the page's canvas keeps its opaque alpha
// there.
void SharpScaler::ScaleAcrossManyTaps(const std::uint32_t* source_row, std::uint32_t* out) {
  for (int pixel = 0; pixel < output_width_; ++pixel) {
    std::uint32_t even_bytes = 0x800080u;
    std::uint32_t odd_bytes = 0x800080u;
    for (int t = across_.first_tap[pixel]; t < across_.first_tap[pixel + 1]; ++t) {
      const Tap& tap = across_.taps[static_cast<std::size_t>(t)];
      const std::uint32_t dot = source_row[tap.source];
      const auto weight = static_cast<std::uint32_t>(tap.weight);
      even_bytes += (dot & 0xFF00FFu) * weight;
      odd_bytes += ((dot >> 8) & 0xFF00FFu) * weight;
    }
    out[pixel] = ((even_bytes >> 8) & 0xFF00FFu) | (odd_bytes & 0xFF00FF00u);
  }
}

// Keeps one rule: row i of `across_rows_` is row i of `scaled_sources_` scaled across. That lets a
// neighbour's result be reused after comparing sources alone.
void SharpScaler::ScaleSourceRow(const std::uint32_t* source_row, int row) {
  const auto row_index = static_cast<std::size_t>(row);
  const std::size_t source_bytes = static_cast<std::size_t>(source_width_) * sizeof(std::uint32_t);
  const auto kept_source = [this](std::size_t index) {
    return &scaled_sources_[index * static_cast<std::size_t>(source_width_)];
  };
  const auto across_row = [this](std::size_t index) {
    return &across_rows_[index * static_cast<std::size_t>(output_width_)];
  };
  // Rows repeat: doubled scan lines, blank lines, and a scroll that moves every row up by one
  // line. A row the same as one already scaled is copied; the row below still holds the last
  // frame's, as rows are taken top to bottom.
  if (across_rows_valid_ && std::memcmp(source_row, kept_source(row_index), source_bytes) == 0) {
    return;
  }
  std::uint32_t* out = across_row(row_index);
  // The row above needs no check of `across_rows_valid_`: in a first frame it has just been
  // scaled.
  if (row > 0 && std::memcmp(source_row, kept_source(row_index - 1), source_bytes) == 0) {
    std::memcpy(out, across_row(row_index - 1), static_cast<std::size_t>(output_width_) * 4);
  } else if (across_rows_valid_ && row + 1 < source_height_ &&
             std::memcmp(source_row, kept_source(row_index + 1), source_bytes) == 0) {
    // After a scroll up by one, new row 5 equals old row 6, whose result still stands because row
    // 6 comes later in the pass.
    std::memcpy(out, across_row(row_index + 1), static_cast<std::size_t>(output_width_) * 4);
  } else if (across_.at_most_two_taps) {
    ScaleAcrossTwoTaps(source_row, out);
  } else {
    ScaleAcrossManyTaps(source_row, out);
  }
  // Done last, so that the comparisons above see the old row; from here source and result agree
  // again.
  std::memcpy(kept_source(row_index), source_row, source_bytes);
}

VECTOR_CLONES void SharpScaler::ComposeOutputRow(int row, std::uint32_t* output_row) {
  const int first = down_.first_tap[row];
  const int count = down_.first_tap[row + 1] - first;
  const Tap* taps = &down_.taps[static_cast<std::size_t>(first)];
  const auto across_row = [this](int source_row) {
    return reinterpret_cast<const std::uint8_t*>(
        &across_rows_[static_cast<std::size_t>(source_row) * output_width_]);
  };
  const std::size_t bytes = static_cast<std::size_t>(output_width_) * sizeof(std::uint32_t);
  auto* out = reinterpret_cast<std::uint8_t*>(output_row);
  // A single tap has the whole weight of 256, so a copy is exact.
  if (count == 1) {
    std::memcpy(out, across_row(taps[0].source), bytes);
  } else if (count == 2) {
    // Only the second weight is passed; BlendBytes takes the first as 256 less it, which holds as
    // the two total 256.
    BlendBytes(across_row(taps[0].source), across_row(taps[1].source),
               static_cast<std::uint16_t>(taps[1].weight), out, bytes);
  } else {
    std::fill(sums_.begin(), sums_.end(), std::uint16_t{128});
    for (int t = 0; t < count; ++t) {
      AddWeightedBytes(across_row(taps[t].source), static_cast<std::uint16_t>(taps[t].weight),
                       sums_.data(), bytes);
    }
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(sums_[i] >> 8);
  }
}

// All source rows come first, as an output row may mix several of them. Pixels between
// output_width and the stride are left alone.
void SharpScaler::Scale(const std::uint32_t* source, std::uint32_t* output,
                        std::ptrdiff_t output_stride) {
  for (int row = 0; row < source_height_; ++row) {
    ScaleSourceRow(source + static_cast<std::ptrdiff_t>(row) * source_width_, row);
  }
  across_rows_valid_ = true;
  for (int row = 0; row < output_height_; ++row) {
    ComposeOutputRow(row, output + static_cast<std::ptrdiff_t>(row) * output_stride);
  }
}

RowSpan SharpScaler::ScaleChangedRows(const std::uint32_t* source,
                                      std::span<const std::uint8_t> changed_rows,
                                      std::uint32_t* output, std::ptrdiff_t output_stride) {
  if (!across_rows_valid_ || changed_rows.size() != static_cast<std::size_t>(source_height_)) {
    Scale(source, output, output_stride);
    return {0, output_height_};
  }
  RowSpan rewritten{output_height_, 0};
  std::fill(output_row_marks_.begin(), output_row_marks_.end(), std::uint8_t{0});
  for (int row = 0; row < source_height_; ++row) {
    if (changed_rows[static_cast<std::size_t>(row)] == 0) continue;
    ScaleSourceRow(source + static_cast<std::ptrdiff_t>(row) * source_width_, row);
    const RowSpan reach = down_.reach[static_cast<std::size_t>(row)];
    // Minified far enough, a row's share rounds to nothing in every output row.
    if (reach.empty()) continue;
    std::fill(output_row_marks_.begin() + reach.first, output_row_marks_.begin() + reach.end,
              std::uint8_t{1});
    rewritten.first = std::min(rewritten.first, reach.first);
    rewritten.end = std::max(rewritten.end, reach.end);
  }
  for (int row = rewritten.first; row < rewritten.end; ++row) {
    if (output_row_marks_[static_cast<std::size_t>(row)] != 0) {
      ComposeOutputRow(row, output + static_cast<std::ptrdiff_t>(row) * output_stride);
    }
  }
  return rewritten.empty() ? RowSpan{} : rewritten;
}

}  // namespace host
