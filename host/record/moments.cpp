// Parsing of moments.
#include "host/record/moments.h"

#include <charconv>
#include <cmath>

namespace record {

// Turns text such as "2.5", "f300" or "end" into times in picoseconds, frame numbers or the end
// mark. ParseMoments cuts a list at its commas, ParseMoment tells the three forms apart, and
// ParseSeconds handles plain numbers. Each returns nothing on bad input, and a null `error` is
// allowed throughout.
std::optional<pc::Picoseconds> ParseSeconds(std::string_view text, bool allow_zero,
                                            std::string* error) {
  double seconds = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be used, so "2.5s" fails. from_chars also reads "inf" and "nan", which the
  // last test refuses.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(seconds)) {
    if (error) *error = "'" + std::string(text) + "' is not a number of seconds";
    return std::nullopt;
  }
  if (seconds > kLongestSeconds) {
    if (error)
      *error = "'" + std::string(text) + "' is past the longest time, 9000000 s (104 days)";
    return std::nullopt;
  }
  // The limit given in the message above, 9000000 s, is 9e18 ps, just inside a signed 64-bit
  // integer's 9.22e18, so the product must not be formed before that test.
  const auto time_ps = static_cast<pc::Picoseconds>(std::llround(seconds * 1e12));
  // Tested after rounding: 1e-13 s becomes 0 ps and is refused where 0 is not allowed.
  if (time_ps < 0 || (time_ps == 0 && !allow_zero)) {
    if (error) *error = "'" + std::string(text) + "' is not a time after 0";
    return std::nullopt;
  }
  return time_ps;
}

std::optional<Moment> ParseMoment(std::string_view text, bool allow_end, std::string* error) {
  Moment moment;
  moment.label = std::string(text);
  if (text == "end") {
    // No message is set here; ParseMoments words its own.
    if (!allow_end) return std::nullopt;
    moment.kind = Moment::Kind::kEnd;
    return moment;
  }
  if (!text.empty() && text[0] == 'f') {
    const std::string_view digits = text.substr(1);
    std::uint64_t frame = 0;
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), frame);
    // An unsigned from_chars takes no sign, so "f-1" fails, as does a number too large for 64
    // bits.
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) {
      if (error) *error = "'" + std::string(text) + "' is not a frame number";
      return std::nullopt;
    }
    moment.kind = Moment::Kind::kFrame;
    moment.frame = frame;
    return moment;
  }
  const auto time_ps = ParseSeconds(text, true, error);
  if (!time_ps) return std::nullopt;
  moment.time_ps = *time_ps;
  return moment;
}

std::optional<std::vector<Moment>> ParseMoments(std::string_view text, bool allow_end,
                                                std::string* error) {
  std::vector<Moment> moments;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Passed on only if it contains "longest", so that word must stay in ParseSeconds's message.
    std::string reason;
    auto moment = ParseMoment(item, allow_end, &reason);
    if (!moment) {
      if (error) {
        *error = reason.find("longest") != std::string::npos
                     ? reason
                     : "'" + std::string(item) +
                           "' is not a moment (seconds like 2.5, a frame like f300" +
                           (allow_end ? ", or end)" : ")");
      }
      return std::nullopt;
    }
    moments.push_back(std::move(*moment));
    // An empty item, as in "2,,3" or after a trailing comma, has already failed above.
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return moments;
}

}  // namespace record
