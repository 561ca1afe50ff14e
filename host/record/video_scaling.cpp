// Nearest-neighbour scaling by pixel centres with the BT.709 conversion, and the area mean of box
// filtering.
#include "host/record/video_scaling.h"

#include <algorithm>
#include <cstring>

namespace record {
namespace {

// The source index whose pixel holds the centre of output pixel `index`.
int NearestSource(int index, int source_size, int size) {
  // Works on the centre (index + 1/2) * source_size / size, with both sides doubled to stay in
  // integers. From 320 to 960 columns, index 2 gives 5 * 320 / 1920 = 0 and index 3 gives 7 * 320
  // / 1920 = 1, so each source column fills three output columns. The product is formed in 64
  // bits.
  const auto centre = (2 * static_cast<std::int64_t>(index) + 1) * source_size / (2 * size);
  return static_cast<int>(std::min<std::int64_t>(centre, source_size - 1));
}

// Scale and ScaleBox both ask this before they index pixels or divide by a count, so a zero size
// or too short a pixel buffer ends up as black.
bool HasPixels(const pc::Frame& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height;
}

// BT.709 weights scaled to 16-bit fractions, with limited range (16-235, 16-240) folded in.
constexpr int kHalf = 1 << 15;
// The 128 offset of the chroma levels in the same 16-bit fraction. It also keeps the sums below
// positive before the shift: the lowest, for full yellow in BlueDifference, is still 1081201,
// which gives 16.
constexpr int kMiddle = 128 << 16;
// The weights add up to 56284, about 219/255 of 65536, so white gives 16 + 219 = 235 and black
// gives 16.
int Luma(int r, int g, int b) {
  return 16 + ((11966 * r + 40254 * g + 4064 * b + kHalf) >> 16);
}
// The three weights add up to zero, so every grey gives exactly 128. Full blue gives 240.
// RedDifference is balanced the same way, and a changed weight must keep that sum or greys take on
// a tint.
int BlueDifference(int r, int g, int b) {
  return (-6596 * r - 22189 * g + 28785 * b + kMiddle + kHalf) >> 16;
}
int RedDifference(int r, int g, int b) {
  return (28785 * r - 26145 * g - 2640 * b + kMiddle + kHalf) >> 16;
}

}  // namespace

// For 960 x 720 this makes 691200 luma bytes and two chroma planes of 172800 each. The halves work
// out for an even width and height. Black is luma 16 with both chroma planes at 128, since zeros
// would not be a neutral colour.
YuvPicture::YuvPicture(int picture_width, int picture_height)
    : width(picture_width),
      height(picture_height),
      planes(static_cast<std::size_t>(picture_width) * picture_height * 3 / 2) {
  std::fill(planes.begin(), planes.end(), 0);
  const auto luma = static_cast<std::size_t>(picture_width) * picture_height;
  std::fill(planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(luma), 16);  // black
  std::fill(planes.begin() + static_cast<std::ptrdiff_t>(luma), planes.end(), 128);
}

YuvLevels ToYuv(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF);
  const int g = static_cast<int>(rgb >> 8 & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  return {static_cast<std::uint8_t>(Luma(r, g, b)),
          static_cast<std::uint8_t>(BlueDifference(r, g, b)),
          static_cast<std::uint8_t>(RedDifference(r, g, b))};
}

NearestScaler::NearestScaler(int width, int height) : picture_(width, height) {}

// The map depends only on the two widths, and the picture's never changes, so it is rebuilt only
// when the source width does.
void NearestScaler::MapColumns(int source_width) {
  if (source_width == source_width_) return;
  source_width_ = source_width;
  source_columns_.resize(static_cast<std::size_t>(picture_.width));
  for (int x = 0; x < picture_.width; ++x)
    source_columns_[x] = NearestSource(x, source_width, picture_.width);
}

// Fills this row in the three source planes at the frame's own size; Scale picks from them
// afterwards, so a colour is converted before it is repeated by scaling.
void NearestScaler::ConvertRow(const pc::Frame& frame, int row) {
  const auto start = static_cast<std::size_t>(row) * frame.width;
  // Plain pointers, so that the stores are not taken to touch the vectors themselves.
  const std::uint32_t* in = frame.pixels.data() + start;
  std::uint8_t* luma = source_luma_.data() + start;
  std::uint8_t* blue = source_blue_.data() + start;
  std::uint8_t* red = source_red_.data() + start;
  // Runs of one colour are the rule (text cells, doubled pixels): each run is converted once.
  std::uint32_t run_colour = ~std::uint32_t{0};
  // A pixel word with a clear top byte never equals the all-ones starting colour, so the first
  // pixel is converted before these levels are used.
  YuvLevels run_levels{};
  for (int i = 0; i < frame.width; ++i) {
    if (in[i] != run_colour) {
      run_colour = in[i];
      run_levels = ToYuv(run_colour);
    }
    luma[i] = run_levels.y;
    blue[i] = run_levels.cb;
    red[i] = run_levels.cr;
  }
}

bool NearestScaler::FindChangedRows(const pc::Frame& frame) {
  const auto width = static_cast<std::size_t>(frame.width);
  const auto size = width * frame.height;
  // A new size makes the kept pixels and planes useless: all buffers are sized again, every row is
  // marked as changed and the column map is brought up to date. Scale also forces this path by
  // setting the last size to zero.
  if (frame.width != last_width_ || frame.height != last_height_) {
    last_width_ = frame.width;
    last_height_ = frame.height;
    last_pixels_.assign(frame.pixels.begin(),
                        frame.pixels.begin() + static_cast<std::ptrdiff_t>(size));
    changed_rows_.assign(static_cast<std::size_t>(frame.height), 1);
    source_luma_.resize(size);
    source_blue_.resize(size);
    source_red_.resize(size);
    MapColumns(frame.width);
    return true;
  }
  bool any = false;
  for (int row = 0; row < frame.height; ++row) {
    const std::uint32_t* now = frame.pixels.data() + row * width;
    std::uint32_t* before = last_pixels_.data() + row * width;
    const bool changed = std::memcmp(now, before, width * sizeof *now) != 0;
    // last_pixels_ must hold the frame just shown once the loop ends. Rows that compare equal
    // already do, so only the others are copied.
    if (changed) std::memcpy(before, now, width * sizeof *now);
    changed_rows_[row] = changed;
    any |= changed;
  }
  return any;
}

void NearestScaler::Scale(const pc::Frame& frame) {
  const int width = picture_.width;
  const int height = picture_.height;
  if (!HasPixels(frame)) {
    picture_ = YuvPicture(width, height);
    // The kept pixels no longer match the black picture. Without this reset, an identical frame
    // coming next would count as unchanged and the picture would stay black.
    last_width_ = last_height_ = 0;
    return;
  }
  // Only the rows that differ from the last frame's are converted and scaled again: a text
  // screen changes in its cursor line, the intro in its animated band.
  if (!FindChangedRows(frame)) return;
  for (int row = 0; row < frame.height; ++row) {
    if (changed_rows_[row]) ConvertRow(frame, row);
  }

  const auto luma_size = static_cast<std::size_t>(width) * height;
  std::uint8_t* luma = picture_.planes.data();
  std::uint8_t* blue = luma + luma_size;
  std::uint8_t* red = blue + luma_size / 4;
  const int* columns = source_columns_.data();
  int previous_source_row = -1;
  // Rows whose source row did not change keep what an earlier call wrote into picture_, so the
  // picture has to persist between calls.
  for (int y = 0; y < height; ++y) {
    const int source_row = NearestSource(y, frame.height, height);
    const bool doubled = source_row == previous_source_row;
    previous_source_row = source_row;
    if (!changed_rows_[source_row]) continue;
    std::uint8_t* out = luma + static_cast<std::size_t>(y) * width;
    // The output row above came from the same source row, and so was also rewritten in this pass;
    // copying it saves picking the columns again.
    if (doubled) {
      std::memcpy(out, out - width, static_cast<std::size_t>(width));
      continue;
    }
    const std::uint8_t* in =
        source_luma_.data() + static_cast<std::size_t>(source_row) * frame.width;
    for (int x = 0; x < width; ++x) out[x] = in[columns[x]];
  }
  // Each chroma sample is the mean of the four output pixels it covers.
  const int chroma_width = width / 2;
  for (int cy = 0; cy < height / 2; ++cy) {
    const int upper_row = NearestSource(2 * cy, frame.height, height);
    const int lower_row = NearestSource(2 * cy + 1, frame.height, height);
    // A chroma row can straddle two source rows, so a change in either one means computing it
    // again. The unchanged one is read from its source plane, which still holds its levels from an
    // earlier conversion.
    if (!changed_rows_[upper_row] && !changed_rows_[lower_row]) continue;
    const std::size_t upper = static_cast<std::size_t>(upper_row) * frame.width;
    const std::size_t lower = static_cast<std::size_t>(lower_row) * frame.width;
    for (int plane = 0; plane < 2; ++plane) {
      const std::uint8_t* levels = plane == 0 ? source_blue_.data() : source_red_.data();
      const std::uint8_t* top = levels + upper;
      const std::uint8_t* bottom = levels + lower;
      std::uint8_t* out = (plane == 0 ? blue : red) + static_cast<std::size_t>(cy) * chroma_width;
      for (int cx = 0; cx < chroma_width; ++cx) {
        const int left = columns[2 * cx];
        const int right = columns[2 * cx + 1];
        // The added 2 rounds to nearest: levels 128, 128, 128 and 130 sum to 514, and 516 >> 2
        // gives 129.
        out[cx] = static_cast<std::uint8_t>(
            (top[left] + top[right] + bottom[left] + bottom[right] + 2) >> 2);
      }
    }
  }
}

// Computes each output pixel straight from the frame and keeps nothing between calls, unlike
// NearestScaler. The caller's buffer is written as R, G, B bytes, row after row without padding.
void ScaleBox(const pc::Frame& frame, int width, int height, std::span<std::uint8_t> rgb) {
  if (!HasPixels(frame)) {
    std::fill(rgb.begin(), rgb.end(), 0);
    return;
  }
  // Output pixel i covers source pixels [i * source / size, (i + 1) * source / size), at least one.
  auto span_of = [](int index, int source_size, int size) {
    // From 400 rows to 150, index 1 covers 400 / 150 = 2 up to 800 / 150 = 5, so rows 2, 3 and 4.
    // The next index starts at 5, leaving no gap or overlap. When enlarging, first and last can be
    // equal, and the range is then widened to one pixel.
    const int first = static_cast<int>(static_cast<std::int64_t>(index) * source_size / size);
    const int last = static_cast<int>(static_cast<std::int64_t>(index + 1) * source_size / size);
    return std::pair{std::min(first, source_size - 1), std::max(last, first + 1)};
  };
  for (int y = 0; y < height; ++y) {
    const auto [top, bottom] = span_of(y, frame.height, height);
    for (int x = 0; x < width; ++x) {
      const auto [left, right] = span_of(x, frame.width, width);
      std::uint32_t red = 0, green = 0, blue = 0;
      for (int sy = top; sy < std::min(bottom, frame.height); ++sy) {
        const std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(sy) * frame.width;
        for (int sx = left; sx < std::min(right, frame.width); ++sx) {
          red += (row[sx] >> 16) & 0xFF;
          green += (row[sx] >> 8) & 0xFF;
          blue += row[sx] & 0xFF;
        }
      }
      // At least 1, because each range holds at least one pixel inside the frame; the divisions
      // below rely on it.
      const auto count = static_cast<std::uint32_t>((std::min(bottom, frame.height) - top) *
                                                    (std::min(right, frame.width) - left));
      std::uint8_t* out = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      // Adding half the count rounds to nearest: a sum of 500 over 3 pixels gives 501 / 3 = 167.
      out[0] = static_cast<std::uint8_t>((red + count / 2) / count);
      out[1] = static_cast<std::uint8_t>((green + count / 2) / count);
      out[2] = static_cast<std::uint8_t>((blue + count / 2) / count);
    }
  }
}

}  // namespace record
