// SPDX-License-Identifier: GPL-2.0-or-later
// Moving through a run of the real program: after every seek, frame step and branch, what the
// machine makes from that moment on (each frame's pixels and time, each sound sample) is what an
// uninterrupted run with the same keys makes, byte for byte; and the moment's text re-creates it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/common/host_session.h"
#include "host/common/key_table.h"
#include "program/sequence/program.h"
#include "program/sequence/program_state.h"

namespace {

using pc::Milliseconds;
constexpr int kSpace = 0x2C;

pc::Picoseconds At(double seconds) {
  return static_cast<pc::Picoseconds>(seconds * 1e6) * 1'000'000;  // to the microsecond
}

std::uint64_t FrameHash(const pc::Frame& frame) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(frame.width) << 32 | static_cast<std::uint32_t>(frame.height));
  mix(static_cast<std::uint64_t>(frame.time_ps));
  for (const std::uint32_t pixel : frame.pixels) mix(pixel);
  for (const std::uint32_t colour : frame.palette) mix(colour);
  return hash;
}

struct RecordedFrame {
  pc::Picoseconds time_ps = 0;
  std::uint64_t hash = 0;
};

// What a run made: every frame by number, every sample by its place.
struct Recording {
  std::vector<RecordedFrame> frames;
  std::vector<std::int16_t> samples;
  // The newest frame at `time_ps`: the one a host shows there.
  const RecordedFrame* NewestAt(pc::Picoseconds time_ps) const {
    const RecordedFrame* newest = nullptr;
    for (const RecordedFrame& frame : frames) {
      if (frame.time_ps > time_ps) break;
      newest = &frame;
    }
    return newest;
  }
};

// The host's keys, pressed through Key at their machine times.
struct HostKey {
  pc::Picoseconds at_ps;
  bool pressed;
};

class TimelineSession : public host::HostSession {
 public:
  std::vector<HostKey> keys;
  // At each step: what the test does at that machine time.
  std::function<void(TimelineSession&, pc::Picoseconds)> on_step;
  // Set: frames and samples are held to this recording as they come.
  const Recording* expected = nullptr;
  Recording made;
  int seeks_done = 0;
  int mismatches = 0;

  void Check(bool equal, const std::string& what) {
    if (equal || mismatches > 5) return;
    ++mismatches;
    ADD_FAILURE() << what << " at " << now_ps() << " ps, after " << seeks_done << " moves";
  }

 protected:
  void HandleFrame(const pc::Frame& frame, bool /*changed*/) override {
    const RecordedFrame recorded{frame.time_ps, FrameHash(frame)};
    if (made.frames.size() <= frame.number) made.frames.resize(frame.number + 1);
    made.frames[frame.number] = recorded;
    if (expected == nullptr) return;
    Check(frame.number < expected->frames.size() &&
              expected->frames[frame.number].hash == recorded.hash,
          "frame " + std::to_string(frame.number));
  }
  void HandleSamples(std::span<const std::int16_t> samples) override {
    const std::uint64_t first = samples_seen() - samples.size();
    if (made.samples.size() < samples_seen()) made.samples.resize(samples_seen());
    std::copy(samples.begin(), samples.end(),
              made.samples.begin() + static_cast<std::ptrdiff_t>(first));
    if (expected == nullptr) return;
    Check(samples_seen() <= expected->samples.size() &&
              std::equal(samples.begin(), samples.end(),
                         expected->samples.begin() + static_cast<std::ptrdiff_t>(first)),
          "samples from " + std::to_string(first));
  }
  void HandleSeekDone() override {
    ++seeks_done;
    if (expected == nullptr) return;
    const RecordedFrame* shown = expected->NewestAt(now_ps());
    Check(
        shown != nullptr && newest_frame() != nullptr && FrameHash(*newest_frame()) == shown->hash,
        "the picture shown after the move");
  }
  pc::Picoseconds Step(pc::Picoseconds now_ps) override {
    pc::Picoseconds next_ps = now_ps + Milliseconds(10);
    for (const HostKey& key : keys) {
      if (key.at_ps == now_ps) Key(kSpace, key.pressed, false);
      if (key.at_ps > now_ps) next_ps = std::min(next_ps, key.at_ps);
    }
    if (on_step) on_step(*this, now_ps);
    return next_ps;
  }
};

std::filesystem::path FreshDirectory() {
  static std::mt19937_64 random(std::random_device{}());
  auto path =
      std::filesystem::temp_directory_path() / ("vornask-timeline-" + std::to_string(random()));
  std::filesystem::create_directories(path);
  std::filesystem::copy_file(std::filesystem::path(VORNASK_SOURCE_DIR) / "VORNASK.NFO",
                             path / "VORNASK.NFO");
  return path;
}

// The intro ends by a scripted key (it always stays), the greetings by a key of the host.
constexpr const char* kScript = "10:+space,10.05:-space";

class TimelineTest : public ::testing::Test {
 protected:
  ~TimelineTest() override { std::filesystem::remove_all(directory_); }

  pc::MachineProfile Profile() const {
    pc::MachineProfile profile;
    profile.dos_directory = directory_;
    return profile;
  }
  std::vector<host::ScriptedKey> Script(const std::string& text) const {
    std::string error;
    auto keys = host::ParseKeyScript(text, &error);
    EXPECT_TRUE(keys) << error;
    return keys.value_or(std::vector<host::ScriptedKey>{});
  }
  // An uninterrupted run without the timeline, as the recorder makes it.
  Recording Uninterrupted(std::vector<HostKey> keys, const std::string& script = kScript) const {
    TimelineSession session;
    session.keys = std::move(keys);
    session.Start(Profile(), Script(script));
    const pc::RunResult result = session.Run(&ProgramEntry);
    EXPECT_EQ(result.end, pc::RunResult::End::kExited) << result.message;
    return session.made;
  }

  std::filesystem::path directory_ = FreshDirectory();
};

// One move of the table: asked for once the run reaches `when` after the move before.
struct TimelineMove {
  const char* what;
  double when_s;
  std::function<void(host::HostSession&)> move;
};

TEST_F(TimelineTest, AfterEveryMoveTheRunIsTheUninterruptedOneFromThereOn) {
  const std::vector<HostKey> keys = {{At(44.4), true}, {At(44.45), false}};
  // A key in the credit, which ends the intro at once, and the host's key again.
  const std::vector<HostKey> branch_keys = {
      {At(2), true}, {At(2.05), false}, {At(44.4), true}, {At(44.45), false}};
  const Recording reference = Uninterrupted(keys);
  const Recording branch = Uninterrupted(branch_keys);
  ASSERT_GT(reference.frames.size(), 3000u);

  const auto seek = [](double seconds) {
    return [seconds](host::HostSession& session) { session.Seek(At(seconds)); };
  };
  const auto frame = [](bool forward) {
    return [forward](host::HostSession& session) { session.StepFrame(forward); };
  };
  const std::vector<TimelineMove> moves = {
      {"back to mid-fade of the start", 3, seek(1.4321)},
      {"back to mid-note of the song", 7, seek(5.1234567)},
      {"on, past the furthest reached, to just before a key", 7.5, seek(9.9995)},
      {"just after the key", 10.2, seek(10.0005)},
      {"back to mid-scroll of the NFO", 22, seek(20.4321)},
      {"a frame back", 20.5, frame(false)},
      {"another frame back", 20.5, frame(false)},
      {"a frame on", 20.5, frame(true)},
      {"back to mid-frame of the greetings' raster", 44.3, seek(44.2103)},
      {"back to just after the host's key", 44.6, seek(44.4015)},
  };
  // The moves asked for from the host's step (as the window does) or between turns (the page).
  for (const bool between_turns : {false, true}) {
    SCOPED_TRACE(between_turns ? "between turns" : "from the step");
    TimelineSession session;
    session.EnableTimeline(ProgramStateBlocks());
    session.keys = keys;
    session.expected = &reference;
    std::size_t next_move = 0;
    std::function<void()> due_move;
    session.on_step = [&](TimelineSession& self, pc::Picoseconds now_ps) {
      if (next_move == moves.size() || self.move_pending()) return;
      if (now_ps < At(moves[next_move].when_s)) return;
      const TimelineMove& move = moves[next_move++];
      SCOPED_TRACE(move.what);
      if (between_turns) {
        due_move = [&self, &move] { move.move(self); };
        self.RequestTurn();
      } else {
        move.move(self);
      }
    };
    session.Start(Profile(), Script(kScript));
    session.Begin(&ProgramEntry);
    bool branched = false;
    for (;;) {
      const bool ended = session.Resume();
      if (due_move) std::exchange(due_move, nullptr)();
      if (!ended) continue;
      EXPECT_EQ(session.result().end, pc::RunResult::End::kExited) << session.result().message;
      if (branched) break;
      // After the end, a branch: back before every host's key, which go; others instead. Then
      // back over a checkpoint the first branch left after the new first key, in its intro,
      // which is not this run's: this one is in the NFO by then.
      branched = true;
      session.expected = &branch;
      session.keys = branch_keys;
      session.on_step = [&, moved_back = false](TimelineSession& self,
                                                pc::Picoseconds now_ps) mutable {
        if (moved_back || self.move_pending() || now_ps < At(5.5)) return;
        moved_back = true;
        self.Seek(At(4.5));
      };
      session.Seek(At(1.5));
    }
    EXPECT_EQ(next_move, moves.size());
    EXPECT_EQ(session.seeks_done, static_cast<int>(moves.size()) + 2);
    EXPECT_EQ(session.key_log().size(), branch_keys.size());
    // The parts as the branch went: its key in the credit ends the intro at once.
    const std::vector<host::RunPartStart>& parts = session.parts();
    ASSERT_EQ(parts.size(), 5u);
    for (std::size_t index = 0; index < parts.size(); ++index) {
      EXPECT_EQ(static_cast<std::size_t>(parts[index].part), index);
      if (index > 0) {
        EXPECT_GT(parts[index].start_ps, parts[index - 1].start_ps);
      }
    }
    EXPECT_GT(parts[2].start_ps, At(2));  // the NFO right after it
    EXPECT_LT(parts[2].start_ps, At(3));
    EXPECT_GT(parts[4].start_ps, At(44.4));  // the end after the host's key
    EXPECT_EQ(session.mismatches, 0);
    // The branch made the rest of its run to the end, its last frame the branch's.
    EXPECT_EQ(session.made.frames.size(), branch.frames.size());
    EXPECT_EQ(session.made.frames.back().hash, branch.frames.back().hash);
  }
}

TEST_F(TimelineTest, ARunThatEndedRunsAgainAfterASeekBackAndStopsWhenAsked) {
  // Without the NFO the greetings follow the intro: the whole run is some six seconds.
  const std::filesystem::path empty = directory_ / "empty";
  std::filesystem::create_directory(empty);
  pc::MachineProfile profile;
  profile.dos_directory = empty;
  TimelineSession session;
  session.EnableTimeline(ProgramStateBlocks());
  session.Start(profile, Script("3:space,6:space"));
  session.Begin(&ProgramEntry);
  ASSERT_TRUE(session.Resume());
  ASSERT_EQ(session.result().end, pc::RunResult::End::kExited);
  const std::vector<host::RunPartStart> parts = session.parts();
  ASSERT_EQ(parts.size(), 4u);  // credit, intro, greetings, end: no NFO
  EXPECT_EQ(parts[2].part, host::RunPart::kGreetings);
  EXPECT_EQ(parts[3].part, host::RunPart::kEnd);
  EXPECT_GT(parts[3].start_ps, At(6));

  session.Seek(At(4));
  session.on_step = [](TimelineSession& self, pc::Picoseconds now_ps) {
    if (now_ps >= At(4.5)) self.RequestStop("asked to");
  };
  EXPECT_TRUE(session.Resume());
  EXPECT_EQ(session.result().end, pc::RunResult::End::kStopped);
  EXPECT_EQ(session.result().message, "asked to");
  EXPECT_LT(session.now_ps(), At(4.6));
  EXPECT_EQ(session.parts(), parts);  // the same keys: the same run, its parts known
}

TEST_F(TimelineTest, AMomentOpensColdAndRewindGivesThePicturesBeforeItNewestFirst) {
  // The scripted keys alone; the greetings would go on, so every run stops at 15 s.
  const auto stop_at_15 = [](TimelineSession& self, pc::Picoseconds now_ps) {
    if (now_ps >= At(15)) self.RequestStop("long enough");
  };
  TimelineSession uninterrupted;
  uninterrupted.on_step = stop_at_15;
  uninterrupted.Start(Profile(), Script(kScript));
  uninterrupted.Run(&ProgramEntry);
  const Recording& reference = uninterrupted.made;

  TimelineSession session;
  session.EnableTimeline(ProgramStateBlocks());
  session.expected = &reference;
  session.Start(Profile(), Script(kScript));
  session.Seek(At(12.3456));  // before the run has begun: a link opened cold
  session.Begin(&ProgramEntry);
  session.on_step = [](TimelineSession& self, pc::Picoseconds) { self.RequestTurn(); };
  ASSERT_FALSE(session.Resume());
  ASSERT_EQ(session.seeks_done, 1);
  EXPECT_EQ(session.now_ps(), At(12.3456));

  // Two stretches back from there, each newest first, one picture for each 30th of a second
  // (each the first frame of its 30th: a 70 Hz frame either way of it).
  constexpr pc::Picoseconds kSpacing = pc::kPicosecondsPerSecond / 30;
  pc::Picoseconds before_ps = session.now_ps();
  std::vector<pc::Picoseconds> shown;
  for (int stretch = 0; stretch < 2; ++stretch) {
    session.Rewind(before_ps, kSpacing);
    ASSERT_FALSE(session.Resume());
    const std::vector<pc::Frame>& pictures = session.rewind_pictures();
    ASSERT_GE(pictures.size(), 5u);
    for (const pc::Frame& picture : pictures) {
      ASSERT_LT(picture.time_ps, before_ps);
      EXPECT_EQ(FrameHash(picture), reference.frames.at(picture.number).hash);
      if (!shown.empty()) {
        EXPECT_GT(shown.back() - picture.time_ps, kSpacing - pc::Milliseconds(15));
        EXPECT_LT(shown.back() - picture.time_ps, kSpacing + pc::Milliseconds(15));
      }
      shown.push_back(picture.time_ps);
    }
    before_ps = pictures.back().time_ps;
  }
  EXPECT_GE(shown.front() - shown.back(), pc::Milliseconds(600));
  // Letting go: a seek to the picture shown last, and from there the run as it was.
  session.on_step = stop_at_15;
  session.Seek(shown.back());
  EXPECT_TRUE(session.Resume());
  EXPECT_EQ(session.seeks_done, 4);
  EXPECT_EQ(session.mismatches, 0);
  EXPECT_EQ(session.made.frames.back().hash, reference.frames.back().hash);
}

}  // namespace
