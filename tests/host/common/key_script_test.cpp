// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts and their moments, as the recorder and the web page take them: the seconds read
// exactly as a decimal number is, frames, modifiers, and the messages for what is no key script.
#include "host/common/key_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Moments, SecondsAreReadAsDecimalNumbers) {
  const struct {
    const char* text;
    std::optional<pc::Picoseconds> time_ps;
  } cases[] = {
      {"10", pc::kPicosecondsPerSecond * 10},
      {"2.5", pc::Milliseconds(2500)},
      {".5", pc::Milliseconds(500)},
      {"1.", pc::kPicosecondsPerSecond},
      {"1e1", pc::kPicosecondsPerSecond * 10},
      {"1.5E-3", pc::Microseconds(1500)},
      {"0.000000000001", 1},
      {"-0", 0},
      {"9000000", pc::kPicosecondsPerSecond * 9'000'000},
      {"9000001", std::nullopt},  // past the longest time
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},  // too small for a double, as too large is
      {"1,5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto moment = host::ParseMoment(c.text, false);
    ASSERT_EQ(moment.has_value(), c.time_ps.has_value());
    if (!moment) continue;
    EXPECT_EQ(moment->kind, host::Moment::Kind::kTime);
    EXPECT_EQ(moment->time_ps, *c.time_ps);
  }
}

TEST(KeyScript, KeysAtTimesAndFramesWithModifiers) {
  std::string error;
  const auto keys = host::ParseKeyScript("10:space,f300:shift+a,2.5:ctrl-break", &error);
  ASSERT_TRUE(keys) << error;
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[0].at.time_ps, pc::kPicosecondsPerSecond * 10);
  EXPECT_EQ((*keys)[0].press, (std::vector<std::uint8_t>{0x39}));
  EXPECT_EQ((*keys)[0].release, (std::vector<std::uint8_t>{0xB9}));
  EXPECT_EQ((*keys)[1].at.kind, host::Moment::Kind::kFrame);
  EXPECT_EQ((*keys)[1].at.frame, 300u);
  EXPECT_EQ((*keys)[1].press, (std::vector<std::uint8_t>{0x2A, 0x1E}));
  EXPECT_EQ((*keys)[1].release, (std::vector<std::uint8_t>{0x9E, 0xAA}));
  // Ctrl held, then Pause as the keyboard sends it with Ctrl: Break.
  EXPECT_EQ((*keys)[2].press.front(), 0x1D);
  EXPECT_EQ((*keys)[2].release.back(), 0x9D);
  EXPECT_TRUE(host::ParseKeyScript("", &error)->empty());
}

TEST(KeyScript, SaysWhatIsWrong) {
  const struct {
    const char* script;
    const char* message_start;
  } cases[] = {
      {"10space", "'10space' should be AT:KEY"},
      {"soon:space", "'soon' is not a moment for a key"},
      {"end:space", "'end' is not a moment for a key"},
      {"1:nokey", "'nokey' is not a key"},
      {"1:meta+a", "'meta' is not a modifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_FALSE(host::ParseKeyScript(c.script, &error));
    EXPECT_EQ(error.rfind(c.message_start, 0), 0u) << error;
  }
}

}  // namespace
