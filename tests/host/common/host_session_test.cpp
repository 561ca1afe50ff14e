// SPDX-License-Identifier: GPL-2.0-or-later
// The session every host runs the machine through: the bytes its keys send (Ctrl, Pause, repeats,
// release-all), scripted keys at times and frames, stop requests and signals, and its frames.
#include "host/common/host_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/common/key_table.h"
#include "pc/core/machine.h"
#include "tests/host/common/png_read_back.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What reached the keyboard controller, and when.
struct Sent {
  pc::Picoseconds time_ps;
  Bytes bytes;
  bool operator==(const Sent&) const = default;
};

class TestSession : public host::HostSession {
 public:
  // At each step, what the test wants done at that machine time.
  std::function<void(TestSession&, pc::Picoseconds)> on_step;
  pc::Picoseconds step_interval = pc::Milliseconds(10);
  std::uint64_t frames_changed = 0;

 protected:
  void HandleFrame(const pc::Frame& /*frame*/, bool changed) override {
    if (changed) ++frames_changed;
  }
  pc::Picoseconds Step(pc::Picoseconds now_ps) override {
    if (on_step) on_step(*this, now_ps);
    return now_ps + step_interval;
  }
};

pc::Picoseconds run_length_ps = 0;
int signal_number = 0;  // as the test's stop signal source gives it
void IdleProgram() {
  pc::Machine& machine = pc::CurrentMachine();
  while (machine.now_ps() < run_length_ps) machine.IdleUntilNextEvent();
}

class HostSessionTest : public ::testing::Test {
 protected:
  // Starts a machine whose keyboard controller reports every key event to sent_.
  pc::Machine& StartMachine(std::vector<host::ScriptedKey> keys = {}) {
    pc::Machine& machine = session_.Start({}, std::move(keys));
    machine.keyboard().set_notify([this](pc::Picoseconds time_ps, std::span<const std::uint8_t> b) {
      sent_.push_back({time_ps, Bytes(b.begin(), b.end())});
    });
    return machine;
  }
  pc::RunResult RunFor(pc::Picoseconds length_ps) {
    run_length_ps = length_ps;
    return session_.Run(&IdleProgram);
  }
  std::vector<Bytes> SentBytes() const {
    std::vector<Bytes> bytes;
    for (const Sent& event : sent_) bytes.push_back(event.bytes);
    return bytes;
  }

  TestSession session_;
  std::vector<Sent> sent_;
};

constexpr int kA = 0x04;
constexpr int kLeft = 0x50;
constexpr int kB = 0x05;

struct KeyEvent {
  int usage;
  bool pressed;
  bool repeat;
};

TEST_F(HostSessionTest, KeysSendWhatThePcKeyboardSends) {
  const int ctrl = host::kLeftCtrlUsage;
  const int pause = host::kPauseUsage;
  const struct {
    const char* what;
    std::vector<KeyEvent> events;
    std::vector<Bytes> sent;
  } cases[] = {
      {"a typematic repeat is the make code again",
       {{kA, true, false}, {kA, true, true}, {kA, false, false}},
       {{0x1E}, {0x1E}, {0x9E}}},
      // (B ends the hold that Pause puts the machine in.)
      {"Pause sends its sequence once and nothing on release or repeat",
       {{pause, true, false}, {pause, true, true}, {pause, false, false}, {kB, true, false}},
       {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {0x30}}},
      {"with Ctrl held Pause is Break",
       {{ctrl, true, false}, {pause, true, false}, {pause, false, false}, {ctrl, false, false}},
       {{0x1D}, {0xE0, 0x46}, {0xE0, 0xC6}, {0x9D}}},
      {"with both Ctrls down and one let go Pause is still Break",
       {{ctrl, true, false},
        {host::kRightCtrlUsage, true, false},
        {ctrl, false, false},
        {pause, true, false}},
       {{0x1D}, {0xE0, 0x1D}, {0x9D}, {0xE0, 0x46}}},
      {"a release the machine never saw go down is not sent",
       {{kB, false, false}, {kA, true, false}, {kA, false, false}, {kA, false, false}},
       {{0x1E}, {0x9E}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    sent_.clear();
    pc::Machine& machine = StartMachine();
    for (const KeyEvent& event : test.events)
      session_.Key(event.usage, event.pressed, event.repeat);
    machine.AdvanceTo(pc::Milliseconds(50));
    EXPECT_EQ(SentBytes(), test.sent);
  }
}

TEST_F(HostSessionTest, ReleaseOfHeldKeysLetsGoOfEachKeyOnce) {
  pc::Machine& machine = StartMachine();
  session_.Key(kA, true, false);
  session_.Key(kLeft, true, false);
  session_.ReleaseHeldKeys();
  session_.ReleaseHeldKeys();      // nothing is held any more
  session_.Key(kA, false, false);  // the host's own release comes later: already sent
  machine.AdvanceTo(pc::Milliseconds(50));
  EXPECT_EQ(SentBytes(), (std::vector<Bytes>{{0x1E}, {0xE0, 0x4B}, {0x9E}, {0xE0, 0xCB}}));
}

TEST_F(HostSessionTest, ScriptedKeysGoInAtTheirTimeOrAsTheirFrameBegins) {
  std::string error;
  const auto keys = host::ParseKeyScript("0.1:a,f3:b", &error);
  ASSERT_TRUE(keys) << error;
  StartMachine(*keys);
  RunFor(pc::Milliseconds(300));
  ASSERT_GE(session_.frames_seen(), 4u);
  ASSERT_EQ(sent_.size(), 4u);
  const pc::Picoseconds hold = host::kKeyHoldTime;
  // Frame 3 begins as frame 2 ends, a 70 Hz frame after another.
  EXPECT_EQ(sent_[0].bytes, Bytes{0x30});
  EXPECT_GT(sent_[0].time_ps, pc::Milliseconds(28));
  EXPECT_LT(sent_[0].time_ps, pc::Milliseconds(50));
  EXPECT_EQ(sent_[1], (Sent{sent_[0].time_ps + hold, {0xB0}}));
  EXPECT_EQ(sent_[2], (Sent{pc::Milliseconds(100), {0x1E}}));
  EXPECT_EQ(sent_[3], (Sent{pc::Milliseconds(100) + hold, {0x9E}}));
}

TEST_F(HostSessionTest, AStopRequestOrASignalEndsTheRunAtTheNextStep) {
  StartMachine();
  session_.on_step = [](TestSession& session, pc::Picoseconds now_ps) {
    if (now_ps >= pc::Milliseconds(40)) session.RequestStop("asked to");
  };
  pc::RunResult result = RunFor(pc::kPicosecondsPerSecond);
  EXPECT_EQ(result.end, pc::RunResult::End::kStopped);
  EXPECT_EQ(result.message, "asked to");
  EXPECT_EQ(session_.machine()->now_ps(), pc::Milliseconds(40));
  EXPECT_EQ(session_.stop_signal(), 0);

  StartMachine();
  session_.WatchStopSignal([] { return signal_number; });
  session_.on_step = [](TestSession&, pc::Picoseconds now_ps) {
    if (now_ps >= pc::Milliseconds(30)) signal_number = SIGTERM;
  };
  result = RunFor(pc::kPicosecondsPerSecond);
  EXPECT_EQ(result.end, pc::RunResult::End::kStopped);
  EXPECT_EQ(session_.stop_signal(), SIGTERM);
  EXPECT_LE(session_.machine()->now_ps(), pc::Milliseconds(40));
}

TEST_F(HostSessionTest, AHostsKeysReachTheMachineAtTheNextWholeMillisecondAndAreLogged) {
  std::string error;
  // The script's own keys of the host go in through the same way, at their times exactly.
  const auto keys = host::ParseKeyScript("0.0125:+b,0.0305:-b", &error);
  ASSERT_TRUE(keys) << error;
  StartMachine(*keys);
  session_.step_interval = pc::Microseconds(500);
  std::string moment_keys;
  std::string moment_time;
  session_.on_step = [&](TestSession& session, pc::Picoseconds now_ps) {
    if (now_ps == pc::Microseconds(20'000)) session.Key(kA, true, false);  // on a millisecond
    if (now_ps == pc::Microseconds(22'500)) session.Key(kA, false, false);
    if (now_ps == pc::Microseconds(22'500)) session.Key(kA, false, false);  // never down again
    if (now_ps == pc::Microseconds(35'500)) {
      moment_keys = session.MomentKeys();
      moment_time = session.MomentTime();
    }
  };
  RunFor(pc::Milliseconds(40));
  EXPECT_EQ(sent_, (std::vector<Sent>{{pc::Microseconds(12'500), {0x30}},
                                      {pc::Milliseconds(21), {0x1E}},
                                      {pc::Milliseconds(23), {0x9E}},
                                      {pc::Microseconds(30'500), {0xB0}}}));
  EXPECT_EQ(session_.key_log(),
            (std::vector<host::LoggedKey>{{pc::Milliseconds(21), kA, true, false},
                                          {pc::Milliseconds(23), kA, false, false}}));
  // Scripted items as typed, then the host's keys as the script's own syntax.
  EXPECT_EQ(moment_keys, "0.0125:+b,0.0305:-b,0.021:+a,0.023:-a");
  EXPECT_EQ(moment_time, "0.0355");
}

TEST_F(HostSessionTest, TheNewestFrameStaysAfterTheRunWithItsPalette) {
  StartMachine();
  EXPECT_EQ(session_.newest_frame(), nullptr);
  std::string error;
  EXPECT_FALSE(session_.WriteScreenshot("/nonexistent/shot.png", &error));
  EXPECT_EQ(error, "there is no picture yet");
  RunFor(pc::Milliseconds(100));
  const pc::Frame* frame = session_.newest_frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->number + 1, session_.frames_seen());
  // The still text screen at power-on: most frames change nothing.
  EXPECT_GE(session_.frames_changed, 1u);
  EXPECT_LT(session_.frames_changed * 2, session_.frames_seen());
  // Its black is the palette's first entry, and its pixels are all palette colours.
  EXPECT_EQ(frame->palette[0], 0u);
  bool all_in_palette = true;
  for (const std::uint32_t pixel : frame->pixels) {
    all_in_palette = all_in_palette && std::find(frame->palette.begin(), frame->palette.end(),
                                                 pixel) != frame->palette.end();
  }
  EXPECT_TRUE(all_in_palette);
}

// Mode 13h with every byte of the screen its own colour index (x + y), the whole palette then
// faded to black, shown for 100 ms.
void FadedPictureProgram() {
  pc::Machine& machine = pc::CurrentMachine();
  pc::Registers registers;
  registers.ax = 0x0013;
  machine.CallInterrupt(0x10, registers);
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x)
      machine.memory().Write(0xA0000 + y * 320 + x, static_cast<std::uint8_t>(x + y));
  }
  machine.Out(0x3C8, 0);
  for (int component = 0; component < 3 * 256; ++component) machine.Out(0x3C9, 0);
  const pc::Picoseconds end_ps = machine.now_ps() + pc::Milliseconds(100);
  while (machine.now_ps() < end_ps) machine.IdleUntilNextEvent();
}

TEST_F(HostSessionTest, TheScreenshotOfAFadedPictureKeepsTheIndexesItWasDrawnFrom) {
  StartMachine();
  session_.Run(&FadedPictureProgram);
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "faded_screenshot.png";
  std::string error;
  ASSERT_TRUE(session_.WriteScreenshot(path.string(), &error)) << error;
  const host_test::ReadBack back = host_test::Read(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 400);
  // Every entry black, yet each dot the index its byte holds (each pixel two dots wide, each
  // line shown twice), not the lowest index of black.
  int wrong = 0;
  for (int y = 0; y < back.height; ++y) {
    for (int x = 0; x < back.width; ++x) {
      wrong += back.samples[static_cast<std::size_t>(y) * back.width + x] !=
               static_cast<std::uint8_t>(x / 2 + y / 2);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(std::count(back.palette.begin(), back.palette.end(), 0u), 256);
}

}  // namespace
