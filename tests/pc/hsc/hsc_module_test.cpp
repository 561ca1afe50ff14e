// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's look at a module before the player gets it: what would take the player outside its
// tables, judged only where the song can go.
#include "pc/hsc/hsc_module.h"

#include <gtest/gtest.h>

#include "tests/pc/hsc/test_module.h"

namespace pc {
namespace {

// Each case pairs a module's bytes with the verdict expected of FindUnsafePlay, which returns a
// reason for refusing the module or nothing if it may be played. Most modules come from
// test_module::Build with a short order list, and WithCell then plants a single note and effect
// where a case needs one.
struct OrderCase {
  const char* name;
  std::vector<std::uint8_t> module;
  bool safe;
};

class FindUnsafePlayTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FindUnsafePlayTest, JudgesTheReachablePositions) {
  const std::optional<std::string> why = FindUnsafePlay(GetParam().module);
  EXPECT_EQ(!why.has_value(), GetParam().safe) << why.value_or("");
}

// The module is taken by value and returned changed, so calls can wrap Build. Cells are two bytes,
// note then effect; the even offset 20 lands on a note. The pattern must lie within the module, as
// the index is unchecked.
std::vector<std::uint8_t> WithCell(std::vector<std::uint8_t> module, int pattern, std::uint8_t note,
                                   std::uint8_t effect) {
  const std::size_t cell = test_module::kPatternOffset + test_module::kPatternBytes * pattern + 20;
  module[cell] = note;
  module[cell + 1] = effect;
  return module;
}

// Entries such as 81h and 83h jump to the position in their low bits: in {0, 83h, 1, 81h} position
// 1 leads to 3, itself a jump. In PositionJumpReachesAJump, effect D2h carries play past the end
// mark at position 1, bringing the jump at position 3 into reach. The two instrument cases plant
// the same bytes, and only the pattern that the order list plays makes the module unsafe.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindUnsafePlayTest,
    ::testing::Values(
        OrderCase{"ElevenPositions", test_module::BuildElevenPositions(), true},
        OrderCase{"EndMarkFirst", test_module::Build({0xFF}), false},
        OrderCase{"JumpFirst", test_module::Build({0x81, 0}), false},
        OrderCase{"JumpToAPattern", test_module::Build({0, 1, 0x81}), true},
        OrderCase{"JumpOntoAJump", test_module::Build({0, 0x83, 1, 0x81}, 4), false},
        OrderCase{"JumpOntoTheEndMark", test_module::Build({0, 0x83, 1, 0xFF}, 4), false},
        OrderCase{"JumpOntoItself", test_module::Build({0, 0x81}), false},
        // The loader makes entries of absent patterns end marks; only the 50 slots count.
        OrderCase{"AbsentPatternEndsTheSong", test_module::Build({0, 1, 7}, 2), true},
        OrderCase{"UnreachableJumpAfterTheEnd", test_module::Build({0, 0xFF, 0x82, 0xFF}), true},
        OrderCase{"PositionJumpReachesAJump",
                  WithCell(test_module::Build({0, 0xFF, 0, 0x81}), 0, 0, 0xD2), false},
        OrderCase{"InstrumentBeyondTheTable",
                  WithCell(test_module::Build({0, 0xFF}), 0, 0x80, 0x90), false},
        OrderCase{"InstrumentInUnplayedPattern",
                  WithCell(test_module::Build({0, 0xFF}), 1, 0x80, 0x90), true},
        OrderCase{"TooShort", std::vector<std::uint8_t>(2000), false}),
    [](const ::testing::TestParamInfo<OrderCase>& param_info) {
      // Names become part of the test names, so they must be unique and alphanumeric.
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace pc
