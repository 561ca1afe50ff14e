// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts and their moments, as the recorder and the web page take them: the seconds read
// exactly as a decimal number is, frames, modifiers, and the messages for what is no key script.
#include "host/common/key_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/common/key_table.h"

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
      {"9300000", std::nullopt},  // so far past it that its picoseconds would overflow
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
      // Plain decimals exactly, to the picosecond, where a double is off: 104 days in.
      {"7862400.123", pc::kPicosecondsPerSecond * 7'862'400 + pc::Milliseconds(123)},
      {"8999999.999999999999", pc::kPicosecondsPerSecond * 9'000'000 - 1},
      {"00000000001.5", pc::Milliseconds(1500)},
      {"0.0000000000005", 1},  // past the picosecond: to the nearest, halves up
      {"0.00000000000049", 0},
      {"9000000.0000000000001", pc::kPicosecondsPerSecond * 9'000'000},
      {"9000000.000000000001", std::nullopt},  // a picosecond past the longest time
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

TEST(Moments, SecondsAreWrittenAsTheyAreReadBack) {
  const struct {
    pc::Picoseconds time_ps;
    const char* text;
  } cases[] = {
      {0, "0"},
      {pc::kPicosecondsPerSecond * 3, "3"},
      {pc::Milliseconds(12'345), "12.345"},
      {1, "0.000000000001"},
      {pc::kPicosecondsPerSecond * 9'000'000 - 1, "8999999.999999999999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::FormatSeconds(c.time_ps), c.text);
    EXPECT_EQ(host::ParseSeconds(c.text, true, nullptr), c.time_ps) << c.text;
  }
}

TEST(KeyScript, KeysOfTheHostGoingDownAndUp) {
  std::string error;
  const auto keys = host::ParseKeyScript("1.5:+LShift,2:-kpenter,3:+pause,4:a", &error);
  ASSERT_TRUE(keys) << error;
  ASSERT_EQ(keys->size(), 4u);
  using Action = host::ScriptedKey::Action;
  EXPECT_EQ((*keys)[0].action, Action::kDown);
  EXPECT_EQ((*keys)[0].usage, 0xE1);
  EXPECT_EQ((*keys)[0].at.time_ps, pc::Milliseconds(1500));
  EXPECT_EQ((*keys)[1].action, Action::kUp);
  EXPECT_EQ((*keys)[1].usage, 0x58);
  EXPECT_EQ((*keys)[2].usage, 0x48);
  EXPECT_TRUE((*keys)[0].press.empty());
  EXPECT_EQ((*keys)[3].action, Action::kTap);
  // Every usage a host can send has a name that reads back as that usage.
  for (int usage = 0; usage < 256; ++usage) {
    const char* name = host::UsageName(usage);
    if (name == nullptr) continue;
    EXPECT_EQ(host::UsageNamed(name), usage) << name;
    EXPECT_TRUE(host::ParseKeyScript(std::string("1:+") + name, &error)) << error;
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
      {"1:+nokey", "'+nokey' is not a key going down or up"},
      {"f3:-a", "'f3:-a': a key goes down or up at a time in seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_FALSE(host::ParseKeyScript(c.script, &error));
    EXPECT_EQ(error.rfind(c.message_start, 0), 0u) << error;
  }
}

}  // namespace
