// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of moments.
#include "host/common/moments.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace host {
namespace {

// Checks typed text against a strict grammar and converts it to picosecond times or frame numbers.
// ParseMoments splits a list at its commas and gives each item to ParseMoment, which tells "end",
// frames and seconds apart; seconds go on through ParseSeconds to ParseDecimal. A bad item stops
// the work at once, so a list comes back whole or not at all. No state is kept between calls.
std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at;
  return at;
}

// A decimal number as std::from_chars reads one (a minus sign, digits with a fraction, an
// exponent; no plus, no spaces), converted by strtod: WebAssembly's C++ library has no
// floating-point from_chars. Both round correctly, so they give the same value.
std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const std::size_t integer_end = SkipDigits(text, at);
  std::size_t digits = integer_end - at;
  at = integer_end;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_end = SkipDigits(text, at + 1);
    // The 1 taken off is the point itself: "2.5" has its point at 1 and its fraction end at 3, so
    // one digit is added. Digits on either side are enough, so "5." and ".5" pass and "." does
    // not.
    digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponent_end = SkipDigits(text, exponent);
    // An exponent mark needs digits after it, so "2e" and "2e+" are refused.
    if (exponent_end == exponent) return std::nullopt;
    at = exponent_end;
  }
  if (at != text.size()) return std::nullopt;
  // strtod needs a terminating null, which a string_view into a longer list does not have.
  const std::string copy(text);
  // strtod leaves errno alone on success, so an old ERANGE would look like a failure here.
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE) return std::nullopt;  // as from_chars, beyond a double either way
  return value;
}

// Digits with an optional fraction ("12", "0.5", "7862400.123"), in whole picoseconds, rounded
// to the nearest (halves up) past the twelfth decimal: exact where a double is not, at any
// length a time may have. Nothing for any other form, and for more than kLongestSeconds.
std::optional<pc::Picoseconds> ParsePlainDecimal(std::string_view text) {
  const std::size_t integer_end = SkipDigits(text, 0);
  std::size_t fraction_end = integer_end;
  if (integer_end < text.size() && text[integer_end] == '.')
    fraction_end = SkipDigits(text, integer_end + 1);
  const std::size_t fraction_digits =
      fraction_end > integer_end ? fraction_end - integer_end - 1 : 0;
  if (fraction_end != text.size() || integer_end + fraction_digits == 0) return std::nullopt;
  const std::string_view integer = text.substr(0, integer_end);
  const std::size_t significant = integer.find_first_not_of('0');
  // Seven digits hold kLongestSeconds; more (leading zeros aside) is past it.
  if (significant != std::string_view::npos && integer.size() - significant > 7)
    return std::nullopt;
  pc::Picoseconds seconds = 0;
  for (const char digit : integer) seconds = seconds * 10 + (digit - '0');
  // Past the longest time in whole seconds: refused before the picoseconds could overflow.
  if (seconds > static_cast<pc::Picoseconds>(kLongestSeconds)) return std::nullopt;
  pc::Picoseconds fraction_ps = 0;
  pc::Picoseconds place_ps = pc::kPicosecondsPerSecond;
  for (std::size_t at = integer_end + 1; at < fraction_end; ++at) {
    const int digit = text[at] - '0';
    if (place_ps == 1) {
      if (digit >= 5) ++fraction_ps;  // the first digit past a picosecond rounds
      break;
    }
    place_ps /= 10;
    fraction_ps += digit * place_ps;
  }
  return seconds * pc::kPicosecondsPerSecond + fraction_ps;
}

std::nullopt_t PastTheLongest(std::string_view text, std::string* error) {
  if (error) *error = "'" + std::string(text) + "' is past the longest time, 9000000 s (104 days)";
  return std::nullopt;
}

}  // namespace

std::optional<pc::Picoseconds> ParseSeconds(std::string_view text, bool allow_zero,
                                            std::string* error) {
  constexpr auto kLongestPs =
      static_cast<pc::Picoseconds>(kLongestSeconds) * pc::kPicosecondsPerSecond;
  if (const std::optional<pc::Picoseconds> exact = ParsePlainDecimal(text)) {
    if (*exact > kLongestPs) return PastTheLongest(text, error);
    if (*exact == 0 && !allow_zero) {
      if (error) *error = "'" + std::string(text) + "' is not a time after 0";
      return std::nullopt;
    }
    return exact;
  }
  // Signs, exponents and integers of more digits than the longest time's take the general way.
  const std::optional<double> parsed = ParseDecimal(text);
  const double seconds = parsed.value_or(0);
  if (!parsed || !std::isfinite(seconds)) {
    if (error) *error = "'" + std::string(text) + "' is not a number of seconds";
    return std::nullopt;
  }
  if (seconds > kLongestSeconds) return PastTheLongest(text, error);
  const auto time_ps = static_cast<pc::Picoseconds>(std::llround(seconds * 1e12));
  if (time_ps < 0 || (time_ps == 0 && !allow_zero)) {
    if (error) *error = "'" + std::string(text) + "' is not a time after 0";
    return std::nullopt;
  }
  return time_ps;
}

std::string FormatSeconds(pc::Picoseconds time_ps) {
  std::string text = std::to_string(time_ps / pc::kPicosecondsPerSecond);
  std::string fraction = std::to_string(time_ps % pc::kPicosecondsPerSecond);
  if (fraction == "0") return text;
  fraction.insert(0, 12 - fraction.size(), '0');
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return text + "." + fraction;
}

std::optional<Moment> ParseMoment(std::string_view text, bool allow_end, std::string* error) {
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
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), frame);
    // from_chars stops at the first character it cannot use, so the end is compared too: "f300"
    // gives 300, "f3x" fails. A number beyond 64 bits fails through `failure`.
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
    // Without a comma, find gives npos and substr takes all the rest. An empty item, as in "1,,2"
    // or after a trailing comma, fails as a number without digits.
    const std::string_view item = text.substr(0, comma);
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
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return moments;
}

}  // namespace host
