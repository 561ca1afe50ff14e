// SPDX-License-Identifier: GPL-2.0-or-later
// The synthetic display and sound, and the program that lets machine time run under them.
#include "tests/host/record/synthetic_run.h"

#include <algorithm>

#include "pc/adlib/opl_timing.h"
#include "pc/core/machine.h"

namespace record_test {
namespace {

// Plays a scripted picture and sound into a real recording, so that tests know exactly what it
// should hold. RecordSyntheticRun hands the device, the filter and the length to SyntheticProgram
// through file-level variables, as that function takes no arguments; one run at a time can use
// them. The program hooks both objects up to the machine and idles until the length has passed,
// while the machine calls the device. Frames go out before samples, because a marked frame's end
// is the onset of a tone that those samples must carry.
constexpr pc::Picoseconds kIntroFramePs = 17'452'006'980;  // 1 / 57.3 Hz
constexpr pc::Picoseconds kTextFramePs = 14'267'370'523;   // 1 / 70.09 Hz
constexpr pc::Picoseconds kMarkLengthPs = pc::Milliseconds(200);
constexpr std::int64_t kToneSamples = pc::kOplSampleRateHz / 10;
constexpr std::int64_t kToneHalfPeriodSamples = 50;
constexpr std::int16_t kToneLevel = 12'000;
constexpr std::int64_t kSampleBlock = 1024;

class SyntheticDevice : public pc::TimedDevice {
 public:
  explicit SyntheticDevice(const SyntheticScript& script) : script_(script) {
    next_end_ps_ = kIntroFramePs;
  }

  // Catches up on every frame that has ended by now_ps, then asks to be called at the next frame's
  // end or 1024 samples on, whichever is sooner.
  pc::Picoseconds RunUntil(pc::Picoseconds now_ps) override {
    while (next_end_ps_ <= now_ps) ShowFrame();
    PlaySamplesBefore(now_ps);
    return std::min(next_end_ps_, pc::OplSampleTime(samples_played_ + kSampleBlock));
  }

  void set_recording(pc::MachineObserver* recording) { recording_ = recording; }

  std::vector<pc::Picoseconds> frame_end_ps;
  std::vector<pc::Picoseconds> onset_ps;

 private:
  // A mark lights the frames that end within 200 ms from it, the far end excluded. With intro
  // frames and a mark at 1,000 ms, frame ends fall at 994.8 and 1,012.2 ms, so the second is the
  // onset.
  bool Marked(pc::Picoseconds end_ps) {
    for (std::size_t i = 0; i < script_.marks_ps.size(); ++i) {
      const pc::Picoseconds mark = script_.marks_ps[i];
      if (end_ps < mark || end_ps >= mark + kMarkLengthPs) continue;
      // Adds one onset per mark, at the mark's own index as long as the marks ascend and each gets
      // a frame.
      if (onset_ps.size() <= i) onset_ps.push_back(end_ps);
      return true;
    }
    return false;
  }

  void ShowFrame() {
    const bool text_mode = next_end_ps_ >= script_.text_mode_from_ps;
    pc::Frame& frame = frame_;
    frame.width = text_mode ? 720 : 512;
    frame.height = text_mode ? 400 : 512;
    frame.number = frame_end_ps.size();
    frame.time_ps = next_end_ps_;
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    const bool marked = Marked(frame.time_ps);
    const std::uint32_t n = static_cast<std::uint32_t>(frame.number);
    const std::uint32_t background = text_mode ? 0x0000AA : 0x000000;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        std::uint32_t pixel = background;
        if (y < frame.height / 10) {
          const int block = x * kNumberBlocks / frame.width;
          // The leftmost block carries the highest bit, the order in which DecodeNumber reads
          // them.
          pixel = (n % kNumberModulus) >> (kNumberBlocks - 1 - block) & 1 ? 0xFFFFFF : 0;
        } else if (y >= frame.height * 8 / 10) {
          pixel = marked ? 0xFFFFFF : 0;
        } else if (!text_mode && y >= frame.height * 35 / 100 && y < frame.height * 75 / 100) {
          // Unsigned, so that the sums wrap cleanly; the terms in n make the pattern move with
          // every frame.
          const auto ux = static_cast<std::uint32_t>(x);
          const auto uy = static_cast<std::uint32_t>(y);
          pixel = ((ux + 2 * n) & 0xFF) << 16 | ((3 * uy + n) & 0xFF) << 8 |
                  (((ux ^ uy) + 5 * n) & 0xFF);
        }
        frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = pixel;
      }
    }
    frame_end_ps.push_back(frame.time_ps);
    recording_->OnFrame(frame);
    // The step follows the frame just shown, so the first text frame still lasts as long as an
    // intro frame.
    next_end_ps_ += text_mode ? kTextFramePs : kIntroFramePs;
  }

  void PlaySamplesBefore(pc::Picoseconds time_ps) {
    const std::int64_t due = pc::OplSamplesBefore(time_ps);
    std::vector<std::int16_t> samples;
    for (; samples_played_ < due; ++samples_played_) {
      std::int16_t level = 0;
      for (pc::Picoseconds onset : onset_ps) {
        const std::int64_t first = pc::OplSamplesBefore(onset);
        const std::int64_t age = samples_played_ - first;
        // Ages 0 to 49 give +12,000, 50 to 99 give -12,000, and so on for a tenth of a second.
        if (age >= 0 && age < kToneSamples)
          level = (age / kToneHalfPeriodSamples) % 2 ? -kToneLevel : kToneLevel;
      }
      samples.push_back(level);
    }
    recording_->OnSamples(samples);
  }

  const SyntheticScript& script_;
  pc::Picoseconds next_end_ps_ = 0;
  std::int64_t samples_played_ = 0;
  pc::Frame frame_;
  pc::MachineObserver* recording_ = nullptr;
};

// Stands between the machine and the recording, so that the recording sees the synthetic frames
// and not the machine's own VGA's.
class WithoutTheVgasFrames : public pc::MachineObserver {
 public:
  void set_recording(pc::MachineObserver* recording) { recording_ = recording; }
  void OnSamples(std::span<const std::int16_t> samples) override { recording_->OnSamples(samples); }
  void OnLog(std::string_view line) override { recording_->OnLog(line); }

 private:
  pc::MachineObserver* recording_ = nullptr;
};

SyntheticDevice* running_device = nullptr;
WithoutTheVgasFrames* running_filter = nullptr;
pc::Picoseconds running_length_ps = 0;

void SyntheticProgram() {
  pc::Machine& machine = pc::CurrentMachine();
  running_device->set_recording(machine.observer());
  // Fetched before the filter is installed; afterwards observer() would be the filter, which would
  // then forward to itself.
  running_filter->set_recording(machine.observer());
  machine.set_observer(running_filter);
  machine.AddTimedDevice(running_device);
  while (machine.now_ps() < running_length_ps) machine.IdleUntilNextEvent();
}

}  // namespace

SyntheticOutcome RecordSyntheticRun(const SyntheticScript& script,
                                    const record::RecordingOptions& options) {
  SyntheticDevice device(script);
  WithoutTheVgasFrames filter;  // outlives the run: the exit that ends it still logs
  running_device = &device;
  running_filter = &filter;
  running_length_ps = script.length_ps;
  record::RecordingOptions with_no_card = options;
  with_no_card.profile.adlib = false;  // the device is the sound card
  record::Recording recording(with_no_card);
  SyntheticOutcome outcome;
  outcome.result = recording.Run(&SyntheticProgram);
  outcome.frame_end_ps = device.frame_end_ps;
  outcome.onset_ps = device.onset_ps;
  running_device = nullptr;
  running_filter = nullptr;
  return outcome;
}

// Index of the last frame that ended at or before time_ps, or -1 before the first. With ends 10,
// 20 and 30, time 20 gives 1 and time 5 gives -1.
std::int64_t FrameOnDisplay(const std::vector<pc::Picoseconds>& frame_end_ps,
                            pc::Picoseconds time_ps) {
  const auto after = std::upper_bound(frame_end_ps.begin(), frame_end_ps.end(), time_ps);
  return static_cast<std::int64_t>(after - frame_end_ps.begin()) - 1;
}

// Reads the blocks from left to right as binary digits, split at mid-grey so that slightly altered
// levels still count. The result is the frame's number modulo kNumberModulus.
std::uint32_t DecodeNumber(const std::function<int(int block)>& brightness) {
  std::uint32_t number = 0;
  for (int block = 0; block < kNumberBlocks; ++block)
    number = number << 1 | (brightness(block) >= 128 ? 1u : 0u);
  return number;
}

}  // namespace record_test
