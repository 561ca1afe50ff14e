// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's command line: time arguments stop at their documented maximum.
#include "host/record/command_line/options.h"

#include <gtest/gtest.h>

namespace record_test {
namespace {

TEST(TimeLimitsTest, EveryTimeArgumentStopsAtTheDocumentedMaximum) {
  struct Case {
    std::vector<std::string> arguments;
    bool accepted;
  };
  const Case cases[] = {
      {{"--until", "9e6"}, true},         {{"--until", "9.3e6"}, false},
      {{"--until", "1e7"}, false},        {{"--keys", "9e6:space"}, true},
      {{"--keys", "9.3e6:space"}, false}, {{"--shot", "9000000.5"}, false},
      {{"--dump", "1e300"}, false},       {{"--sheet", "s.png", "--sheet-every", "9.3e6"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    std::string error;
    const auto line = record::ParseCommandLine(c.arguments, &error);
    EXPECT_EQ(line.has_value(), c.accepted) << error;
    if (!c.accepted) {
      EXPECT_NE(error.find("9000000 s"), std::string::npos) << error;
    }
  }
  // The largest time is held exactly, and a key there is pressed there.
  std::string error;
  const auto line = record::ParseCommandLine({"--until", "9e6", "--keys", "9e6:space"}, &error);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->recording.until_ps, 9'000'000 * pc::kPicosecondsPerSecond);
  EXPECT_EQ(line->recording.keys.at(0).at.time_ps, 9'000'000 * pc::kPicosecondsPerSecond);
}

}  // namespace
}  // namespace record_test
