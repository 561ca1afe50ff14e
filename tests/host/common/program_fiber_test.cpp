// SPDX-License-Identifier: GPL-2.0-or-later
// The program's fiber: turns between the fiber and its caller, and a suspended fiber saved, run
// on and put back, which then does again exactly what it did after the save.
#include "host/common/program_fiber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStackSize = 256 * 1024;

// Counts on its own stack and reports each count through the context, yielding after each.
struct Counter {
  host::ProgramFiber* fiber = nullptr;
  int limit = 0;
  std::vector<std::uint64_t> seen;

  static void Body(void* context) {
    auto& self = *static_cast<Counter*>(context);
    // The state lives only in locals: an array and a running value, on the fiber's stack.
    std::uint64_t values[64] = {};
    std::uint64_t running = 1;
    for (int step = 0; step < self.limit; ++step) {
      values[step % 64] = running;
      running = running * 6364136223846793005u + values[(step * 7) % 64];
      self.seen.push_back(running);
      self.fiber->Yield();
    }
  }
};

std::vector<std::uint64_t> RunToEnd(host::ProgramFiber& fiber, Counter& counter) {
  counter.seen.clear();
  while (!fiber.Resume()) {
  }
  return counter.seen;
}

TEST(ProgramFiberTest, TurnsBetweenTheFiberAndItsCaller) {
  Counter counter;
  host::ProgramFiber fiber(&Counter::Body, &counter, kStackSize);
  counter.fiber = &fiber;
  counter.limit = 3;
  EXPECT_FALSE(fiber.suspended());
  int turns = 0;
  while (!fiber.Resume()) {
    ++turns;
    EXPECT_TRUE(fiber.suspended());
    EXPECT_FALSE(fiber.inside());
    EXPECT_EQ(counter.seen.size(), static_cast<std::size_t>(turns));
  }
  EXPECT_EQ(turns, 3);
  EXPECT_TRUE(fiber.finished());
  EXPECT_FALSE(fiber.suspended());
  EXPECT_TRUE(fiber.Resume());  // a finished fiber stays finished
}

TEST(ProgramFiberTest, ARestoredFiberDoesAgainWhatItDidAfterTheSave) {
  Counter counter;
  host::ProgramFiber fiber(&Counter::Body, &counter, kStackSize);
  counter.fiber = &fiber;
  counter.limit = 200;
  for (int i = 0; i < 50; ++i) ASSERT_FALSE(fiber.Resume());
  std::vector<std::uint8_t> saved;
  fiber.SaveSuspended(saved);
  const std::vector<std::uint64_t> after_save = RunToEnd(fiber, counter);
  ASSERT_EQ(after_save.size(), 150u);
  ASSERT_TRUE(fiber.finished());

  // Restored after finishing, twice over: each time the same values to the end.
  for (int again = 0; again < 2; ++again) {
    fiber.RestoreSuspended(saved);
    EXPECT_TRUE(fiber.suspended());
    EXPECT_EQ(RunToEnd(fiber, counter), after_save);
  }
  // Restored while still running, from further on: it goes back.
  fiber.RestoreSuspended(saved);
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(fiber.Resume());
  fiber.RestoreSuspended(saved);
  EXPECT_EQ(RunToEnd(fiber, counter), after_save);
}

TEST(ProgramFiberTest, ExceptionsStayInsideTheBodyOrReachTheResume) {
  struct Thrower {
    host::ProgramFiber* fiber = nullptr;
    bool escape = false;
    std::string caught;
    static void Body(void* context) {
      auto& self = *static_cast<Thrower*>(context);
      try {
        self.fiber->Yield();
        throw std::runtime_error("inside");
      } catch (const std::runtime_error& error) {
        self.caught = error.what();
      }
      self.fiber->Yield();
      if (self.escape) throw std::runtime_error("escaped");
    }
  };
  for (const bool escape : {false, true}) {
    Thrower thrower;
    thrower.escape = escape;
    host::ProgramFiber fiber(&Thrower::Body, &thrower, kStackSize);
    thrower.fiber = &fiber;
    ASSERT_FALSE(fiber.Resume());
    ASSERT_FALSE(fiber.Resume());
    EXPECT_EQ(thrower.caught, "inside");
    if (escape) {
      EXPECT_THROW(fiber.Resume(), std::runtime_error);
    } else {
      EXPECT_TRUE(fiber.Resume());
    }
    EXPECT_TRUE(fiber.finished());
  }
}

TEST(ProgramFiberTest, RefusesWhatItCannotDo) {
  Counter counter;
  host::ProgramFiber fiber(&Counter::Body, &counter, kStackSize);
  counter.fiber = &fiber;
  counter.limit = 5;
  std::vector<std::uint8_t> saved;
  EXPECT_THROW(fiber.SaveSuspended(saved), std::logic_error);  // not started
  EXPECT_THROW(fiber.Yield(), std::logic_error);               // from outside
  ASSERT_FALSE(fiber.Resume());
  fiber.SaveSuspended(saved);
  const std::vector<std::uint8_t> cut(saved.begin(), saved.end() - 1);
  EXPECT_THROW(fiber.RestoreSuspended(cut), std::runtime_error);
  host::ProgramFiber other(&Counter::Body, &counter, kStackSize * 2);
  EXPECT_THROW(other.RestoreSuspended(saved), std::runtime_error);
}

}  // namespace
