// SPDX-License-Identifier: GPL-2.0-or-later
// The band is a twelfth of the picture's height (at least 12 pixels): the bar in its upper third,
// the text below, its glyphs magnified by whole pixels to fit.
#include "host/window/timeline_overlay.h"

#include <algorithm>
#include <string>

#include "data/charset8x16.h"
#include "host/window/screenshot_file.h"

namespace window {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

std::uint32_t PartColour(host::RunPart part) {
  switch (part) {
    case host::RunPart::kCredit:
      return 0x808080;
    case host::RunPart::kIntro:
      return 0x4060FF;
    case host::RunPart::kNfo:
      return 0x40C060;
    case host::RunPart::kGreetings:
      return 0xFFA030;
    case host::RunPart::kEnd:
      return 0xC04040;
  }
  return 0x808080;
}

// Quarters each channel at once. The mask clears the two bits that each channel's shift drops into
// the one below: 0xFFFFFF becomes 0x3F3F3F.
std::uint32_t Darkened(std::uint32_t pixel) {
  return (pixel >> 2) & 0x3F3F3F;
}

// Pixels [from, to) of a row `width` long, as far as they lie in it.
void FillRow(std::uint32_t* row, int width, int from, int to, std::uint32_t colour) {
  from = std::max(from, 0);
  to = std::min(to, width);
  if (from < to) std::fill(row + from, row + to, colour);
}

// Draws only the set dots, so the darkened picture stays visible between them. Dots outside the
// picture are skipped, and text too long or too tall is cut off.
void DrawText(const std::string& text, int x, int y, int scale, std::uint32_t* pixels,
              std::ptrdiff_t stride, int width, int height) {
  for (const char c : text) {
    // Each glyph is 16 bytes, one per line. The cast keeps characters above 127 from becoming a
    // negative index where char is signed.
    const std::uint8_t* glyph = &CharSet8x16[static_cast<std::uint8_t>(c) * kGlyphHeight];
    for (int line = 0; line < kGlyphHeight * scale; ++line) {
      const int py = y + line;
      if (py < 0 || py >= height) continue;
      const std::uint8_t bits = glyph[line / scale];
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(py) * stride;
      for (int dot = 0; dot < kGlyphWidth * scale; ++dot) {
        const int px = x + dot;
        // The highest bit is the leftmost dot. At scale 2, dots 0 and 1 both test 0x80, dots 2 and
        // 3 test 0x40.
        if (px >= 0 && px < width && (bits & (0x80 >> (dot / scale))) != 0) row[px] = 0xFFFFFF;
      }
    }
    x += kGlyphWidth * scale;
  }
}

}  // namespace

// The last match wins, so the parts must be in order of their starts. With no parts the answer is
// kCredit.
host::RunPart PartAt(const TimelineView& view) {
  host::RunPart part = host::RunPart::kCredit;
  for (const host::RunPartStart& start : view.parts)
    if (start.start_ps <= view.now_ps) part = start.part;
  return part;
}

host::RowSpan DrawTimeline(const TimelineView& view, std::uint32_t* pixels, std::ptrdiff_t stride,
                           int width, int height) {
  // A height of 720 gives a band of 60 rows, 100 gives 12, and a picture of 8 rows is all band.
  const int band = std::min(height, std::max(12, height / 12));
  const int top = height - band;
  if (width <= 0 || band <= 0) return {};
  for (int y = top; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    // This changes the picture in place, so drawing twice over the same pixels would darken them
    // twice; the picture has to be scaled anew before each call.
    for (int x = 0; x < width; ++x) row[x] = Darkened(row[x]);
  }
  // The bar: the run's span, each part from its start to the next's.
  const int margin = std::max(1, band / 8);
  const int bar_top = top + margin;
  const int bar_bottom = std::min(height, top + std::max(margin + 1, band / 3));
  const int bar_left = margin;
  const int bar_right = width - margin;
  // At least 1, so that x_at never divides by zero at the very start of a run.
  const pc::Picoseconds span_ps = std::max({view.furthest_ps, view.now_ps, pc::Picoseconds{1}});
  const auto x_at = [&](pc::Picoseconds time_ps) {
    // With a span of 40 s and a bar from 7 to 953, a part starting at 10 s begins at 7 + 236 =
    // 243.
    const double share = static_cast<double>(std::clamp<pc::Picoseconds>(time_ps, 0, span_ps)) /
                         static_cast<double>(span_ps);
    return bar_left + static_cast<int>(share * (bar_right - bar_left));
  };
  for (std::size_t i = 0; i < view.parts.size(); ++i) {
    const int from = x_at(view.parts[i].start_ps);
    // Ending each part where the next begins leaves no gap between them; the last one fills the
    // bar to its right end.
    const int to = i + 1 < view.parts.size() ? x_at(view.parts[i + 1].start_ps) : bar_right;
    for (int y = bar_top; y < bar_bottom; ++y)
      FillRow(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, from, to,
              PartColour(view.parts[i].part));
  }
  // At the latest moment x_at gives bar_right, one past the bar, so the mark is pulled back by a
  // pixel. The inner max keeps the upper limit from falling below the lower one in a very narrow
  // picture, which std::clamp does not allow.
  const int mark = std::clamp(x_at(view.now_ps), bar_left, std::max(bar_left, bar_right - 1));
  const int mark_width = std::max(1, band / 20);
  // The mark reaches above and below the bar, so that it stands out from the parts' colours.
  for (int y = top + 1; y < bar_bottom + margin && y < height; ++y)
    FillRow(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, mark - mark_width / 2,
            mark - mark_width / 2 + mark_width, 0xFFFFFF);
  // The time and the part, as large as the rest of the band allows.
  const int text_top = bar_bottom + margin;
  // In a band of 60 rows the text starts at row 27, which leaves 33 rows and a scale of 2.
  const int scale = std::max(1, (height - text_top - 1) / kGlyphHeight);
  const std::string text = SecondsLabel(view.now_ps) + " s  " + host::RunPartName(PartAt(view));
  // Text is drawn, cut off at the bottom if need be, once half a glyph's height fits. The smallest
  // band of 12 rows leaves 7 and shows the bar alone.
  if (height - text_top >= kGlyphHeight / 2)
    DrawText(text, bar_left, text_top, scale, pixels, stride, width, height);
  return {top, height};
}

}  // namespace window
