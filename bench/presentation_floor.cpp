// SPDX-License-Identifier: GPL-2.0-or-later
// The floor under the window's own share of a core: what a player with the window's sound core
// and the cheapest presentation of the same frames costs, paced as the window paces itself. It
// runs the program headless first to learn when each frame of the measured stretch came and
// which rows of the window's picture it changed, then plays that back in real time: the sound
// core making the sound of each moment the window wakes at (each changed frame, and 20 ms of
// machine time after the last wake when none came), and the changed rows of a scaled picture
// put from shared memory into an X window of the window's size, unscaled. It prints its own CPU
// seconds over the playback.
//   usage: vornask_presentation_floor SKIP_SECONDS SECONDS [WIDTH HEIGHT]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/nine_voices.h"
#include "host/common/picture_placement.h"
#include "host/common/sharp_scaler.h"
#include "pc/adlib/nuked_opl_core.h"
#include "pc/adlib/opl_timing.h"
#include "pc/build_machine.h"
#include "pc/core/machine.h"
#include "program/sequence/program.h"

namespace {

constexpr pc::Picoseconds kPacerInterval = pc::Milliseconds(20);

struct ShownFrame {
  pc::Picoseconds time_ps = 0;
  host::RowSpan rows;  // of the window's picture
};

// Notes the changed frames of [skip, skip + seconds) of machine time as the window would scale
// them, and stops the machine at the end.
class FrameNotes : public pc::MachineObserver, public pc::TimedDevice {
 public:
  FrameNotes(pc::Picoseconds from_ps, pc::Picoseconds until_ps, int width, int height)
      : from_ps_(from_ps), until_ps_(until_ps), width_(width), height_(height) {}

  void Attach(pc::Machine* machine) { machine_ = machine; }
  void OnFrame(const pc::Frame& frame) override {
    if (frame.width <= 0 || frame.height <= 0) return;
    if (!scaler_ || scaler_->source_width() != frame.width ||
        scaler_->source_height() != frame.height) {
      scaler_ = std::make_unique<host::SharpScaler>(frame.width, frame.height, width_, height_);
      picture_.assign(static_cast<std::size_t>(width_) * height_, 0);
      scaler_->Scale(frame.pixels.data(), picture_.data(), width_);
      if (frame.time_ps >= from_ps_) frames_.push_back({frame.time_ps, {0, height_}});
      return;
    }
    const host::RowSpan rows =
        scaler_->ScaleChangedRows(frame.pixels.data(), frame.rows_changed, picture_.data(), width_);
    if (frame.time_ps >= from_ps_ && !rows.empty()) frames_.push_back({frame.time_ps, rows});
  }
  pc::Picoseconds RunUntil(pc::Picoseconds now_ps) override {
    if (now_ps >= until_ps_) {
      machine_->RequestStop("enough frames");
      return pc::kNever;
    }
    return until_ps_;
  }

  const std::vector<ShownFrame>& frames() const { return frames_; }
  const std::vector<std::uint32_t>& picture() const { return picture_; }

 private:
  pc::Picoseconds from_ps_;
  pc::Picoseconds until_ps_;
  int width_;
  int height_;
  pc::Machine* machine_ = nullptr;
  std::unique_ptr<host::SharpScaler> scaler_;
  std::vector<std::uint32_t> picture_;
  std::vector<ShownFrame> frames_;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct SharedImage {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
};

bool MakeSharedImage(Display* display, int width, int height, SharedImage* shared) {
  const int screen = DefaultScreen(display);
  shared->image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &shared->segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (shared->image == nullptr || shared->image->bits_per_pixel != 32) return false;
  shared->segment.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->image->bytes_per_line) * height,
             IPC_CREAT | 0600);
  if (shared->segment.shmid < 0) return false;
  shared->segment.shmaddr = static_cast<char*>(shmat(shared->segment.shmid, nullptr, 0));
  shared->image->data = shared->segment.shmaddr;
  shared->segment.readOnly = True;
  const bool attached = XShmAttach(display, &shared->segment) != 0;
  XSync(display, False);
  shmctl(shared->segment.shmid, IPC_RMID, nullptr);
  return attached;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fputs("usage: vornask_presentation_floor SKIP_SECONDS SECONDS [WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  const double skip_seconds = std::atof(argv[1]);
  const double seconds = std::atof(argv[2]);
  const int width = argc == 5 ? std::atoi(argv[3]) : 960;
  const int height = argc == 5 ? std::atoi(argv[4]) : 720;
  const host::PictureRect place = host::PlaceFourByThree(width, height);
  const auto skip_ps = static_cast<pc::Picoseconds>(skip_seconds * 1e12);
  const auto until_ps = static_cast<pc::Picoseconds>((skip_seconds + seconds) * 1e12);

  pc::MachineProfile profile;
  profile.dos_directory = VORNASK_SOURCE_DIR;
  FrameNotes notes(skip_ps, until_ps, place.width, place.height);
  {
    auto machine = pc::BuildMachine(profile);
    notes.Attach(machine.get());
    machine->set_observer(&notes);
    machine->AddTimedDevice(&notes);
    machine->Run(&ProgramEntry);
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fputs("vornask_presentation_floor: no X display with shared memory\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(display);
  const ::Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, BlackPixel(display, screen));
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  const GC gc = XCreateGC(display, window, 0, nullptr);
  SharedImage shared;
  if (!MakeSharedImage(display, place.width, place.height, &shared)) {
    std::fputs("vornask_presentation_floor: the server takes no shared image\n", stderr);
    return 1;
  }
  for (int row = 0; row < place.height; ++row) {
    std::copy_n(
        notes.picture().data() + static_cast<std::size_t>(row) * place.width, place.width,
        reinterpret_cast<std::uint32_t*>(shared.image->data + static_cast<std::size_t>(row) *
                                                                  shared.image->bytes_per_line));
  }

  pc::NukedOplCore core;
  bench::SoundNineVoices(core);
  std::vector<std::int16_t> samples;
  std::printf("ready\n");
  std::fflush(stdout);
  const double cpu_start = CpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  pc::Picoseconds now_ps = skip_ps;
  pc::Picoseconds next_tick_ps = skip_ps + kPacerInterval;
  std::int64_t samples_made = 0;
  auto frame = notes.frames().begin();
  while (now_ps < until_ps) {
    const pc::Picoseconds frame_ps = frame != notes.frames().end() ? frame->time_ps : pc::kNever;
    now_ps = std::min({next_tick_ps, frame_ps, until_ps});
    // As the window's pacer: its next look 20 ms after this one, a frame's look included.
    next_tick_ps = now_ps + kPacerInterval;
    // The sound of the machine time up to this moment, made as the window's machine makes it.
    const auto samples_due =
        static_cast<std::int64_t>(pc::ToSeconds(now_ps - skip_ps) * pc::kOplSampleRateHz);
    samples.resize(static_cast<std::size_t>(samples_due - samples_made));
    core.Generate(samples);
    samples_made = samples_due;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    std::this_thread::sleep_until(
        wall_start + std::chrono::nanoseconds((now_ps - skip_ps) / pc::Picoseconds{1000}));
    if (now_ps == frame_ps) {
      XShmPutImage(display, window, gc, shared.image, 0, frame->rows.first, place.x,
                   place.y + frame->rows.first, static_cast<unsigned>(place.width),
                   static_cast<unsigned>(frame->rows.end - frame->rows.first), False);
      XSync(display, False);
      ++frame;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("%.6f %.6f %zu\n", CpuSeconds() - cpu_start, wall, notes.frames().size());
  std::fflush(stdout);
  // Waits to be ended, so that the X server's share can be read before this client goes.
  std::getchar();
  XShmDetach(display, &shared.segment);
  XCloseDisplay(display);
  return 0;
}
