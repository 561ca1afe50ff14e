// Parsing of moments.
#include "host/record/moments.h"

#include <charconv>
#include <cmath>

namespace record {

std::optional<Moment> ParseMoment(std::string_view text, bool allow_end) {
  Moment moment;
  moment.label = std::string(text);
  if (text == "end") {
    if (!allow_end) return std::nullopt;
    moment.kind = Moment::Kind::kEnd;
    return moment;
  }
  if (!text.empty() && text[0] == 'f') {
    const std::string_view digits = text.substr(1);
    std::uint64_t frame = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
      return std::nullopt;
    moment.kind = Moment::Kind::kFrame;
    moment.frame = frame;
    return moment;
  }
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e7) return std::nullopt;
  moment.time_ps = static_cast<pc::Picoseconds>(std::llround(seconds * 1e12));
  return moment;
}

std::optional<std::vector<Moment>> ParseMoments(std::string_view text, bool allow_end,
                                                std::string* error) {
  std::vector<Moment> moments;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    auto moment = ParseMoment(item, allow_end);
    if (!moment) {
      if (error)
        *error = "'" + std::string(item) +
                 "' is not a moment (seconds like 2.5, a frame like f300" +
                 (allow_end ? ", or end)" : ")");
      return std::nullopt;
    }
    moments.push_back(std::move(*moment));
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return moments;
}

}  // namespace record
