// SPDX-License-Identifier: GPL-2.0-or-later
// The web host's entry points, called by the page's script: a run of the program (asynchronous:
// the machine gives the browser its turns while it runs), the keys, the canvas's size, and what
// the page reads back (machine time, the frame, the sound handed on, a screenshot).
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/moments.h"
#include "host/common/program_main.h"
#include "host/common/shown_screenshot.h"
#include "host/web/page_boundary.h"
#include "host/web/web_session.h"
#include "program/sequence/program.h"

namespace {

using web::kBadAt;
using web::kBadKeys;
using web::kBadStop;
using web::kMachineCrashed;
using web::kRunStopped;

// The run on now, or the one that ended last (kept for its frame and times).
std::unique_ptr<web::WebSession> session;
std::string last_message;
std::vector<std::uint8_t> frame_rgba;
int last_code = 0;
std::string moment_text;

// The query's `name`=SECONDS (stop=, at=); nothing, with `error` saying why, when it is no such
// time.
std::optional<pc::Picoseconds> ParseMomentOption(const char* name, const char* text,
                                                 std::string* error) {
  const auto time_ps = host::ParseSeconds(text, true, error);
  if (!time_ps) *error = std::string(name) + "= takes a number of seconds: " + *error;
  return time_ps;
}

int RunCode(const pc::RunResult& result) {
  switch (result.end) {
    case pc::RunResult::End::kExited:
      return result.exit_code & 0xFF;
    case pc::RunResult::End::kStopped:
      return kRunStopped;
    case pc::RunResult::End::kFault:
      return kMachineCrashed;
  }
  return kMachineCrashed;
}

}  // namespace

extern "C" {

// Runs the program from power-on; ends with its exit code, or one of page_boundary.h's negative
// codes with vornask_message() saying why, as vornask_run_code() gives it: the value this call
// returns reaches the page only when the run never gave it a turn (the fiber's turns unwind this
// call). `keys`: a key script as the recorder takes it; `stop`, when `has_stop`: the machine time
// to halt at, in seconds, within the recorder's limits; `at`, when `has_at`: the moment the run
// opens at, as for stop.
EMSCRIPTEN_KEEPALIVE int vornask_run(const char* keys, int has_stop, const char* stop, int has_at,
                                     const char* at, int fast, int output_width,
                                     int output_height) {
  web::SessionOptions options;
  options.fast = fast != 0;
  const auto script = host::ParseKeyScript(keys, &last_message);
  if (!script) return last_code = kBadKeys;
  options.keys = *script;
  if (has_stop != 0) {
    const auto stop_ps = ParseMomentOption("stop", stop, &last_message);
    if (!stop_ps) return last_code = kBadStop;
    options.stop_ps = *stop_ps;
  }
  if (has_at != 0) {
    options.at_ps = ParseMomentOption("at", at, &last_message);
    if (!options.at_ps) return last_code = kBadAt;
  }
  session = std::make_unique<web::WebSession>(std::move(options));
  session->SetOutputSize(output_width, output_height);
  pc::MachineProfile profile;
  profile.dos_directory = web::kDosDirectory;
  profile.command_name = host::kProgramCommandName;
  const pc::RunResult result = session->Run(profile, &ProgramEntry);
  last_message = result.message;
  return last_code = RunCode(result);
}

EMSCRIPTEN_KEEPALIVE int vornask_run_code() {
  return last_code;
}

// The moves through the run, carried out at the run's next turn, which the page gives at once.
EMSCRIPTEN_KEEPALIVE void vornask_seek(double seconds) {
  if (session && seconds >= 0 && seconds <= host::kLongestSeconds)
    session->Seek(static_cast<pc::Picoseconds>(seconds * 1e12 + 0.5));
}

EMSCRIPTEN_KEEPALIVE void vornask_step_frame(int forward) {
  if (session) session->StepFrame(forward != 0);
}

EMSCRIPTEN_KEEPALIVE void vornask_rewind(int held) {
  if (session) session->QueueRewind(held != 0);
}

// The timeline as the seek bar shows it, into `out` (9 doubles): the moment on display, the
// furthest moment reached, whether a move is under way, whether rewind plays, and the starts of
// the run's five parts (-1 where not reached).
EMSCRIPTEN_KEEPALIVE void vornask_timeline(double* out) {
  const web::TimelineView view = session ? session->timeline_view() : web::TimelineView{};
  out[0] = view.now_seconds;
  out[1] = view.furthest_seconds;
  out[2] = view.moving ? 1 : 0;
  out[3] = view.rewinding ? 1 : 0;
  for (int part = 0; part < 5; ++part) out[4 + part] = view.part_starts[part];
}

// The moment on display as the page's link carries it: the key script (the run's own keys and
// those the viewer pressed before it) and the time, in seconds.
EMSCRIPTEN_KEEPALIVE const char* vornask_moment_keys() {
  moment_text = session ? session->MomentKeys() : std::string();
  return moment_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vornask_moment_time() {
  moment_text = host::FormatSeconds(session ? session->link_moment_ps() : 0);
  return moment_text.c_str();
}

// What the session's checkpoints take, in bytes.
EMSCRIPTEN_KEEPALIVE double vornask_checkpoint_bytes() {
  return session ? static_cast<double>(session->checkpoints().bytes()) : 0.0;
}

// Checks a key script and a stop or opening time as vornask_run takes them, for the page to say
// what is wrong with its link when it loads: 0 when both are good, else the code vornask_run would
// return, with vornask_message() saying why.
EMSCRIPTEN_KEEPALIVE int vornask_check_keys(const char* keys) {
  return host::ParseKeyScript(keys, &last_message) ? 0 : kBadKeys;
}

EMSCRIPTEN_KEEPALIVE int vornask_check_stop(const char* stop) {
  return ParseMomentOption("stop", stop, &last_message) ? 0 : kBadStop;
}

EMSCRIPTEN_KEEPALIVE int vornask_check_at(const char* at) {
  return ParseMomentOption("at", at, &last_message) ? 0 : kBadAt;
}

// The moment that names the frame on display, in whole milliseconds of machine time: the first
// after its display ended, where the recorder's --shot shows this frame, as the window names its
// screenshots. -1 before the first frame.
EMSCRIPTEN_KEEPALIVE double vornask_frame_moment_ms() {
  if (session == nullptr || session->shown_frame() == nullptr) return -1;
  return static_cast<double>(session->link_moment_ps() / pc::kPicosecondsPerMillisecond);
}

EMSCRIPTEN_KEEPALIVE const char* vornask_message() {
  return last_message.c_str();
}

EMSCRIPTEN_KEEPALIVE void vornask_stop() {
  if (session) session->RequestStop("stopped by the page");
}

// `usage`: the key's place as a USB HID keyboard usage.
EMSCRIPTEN_KEEPALIVE void vornask_key(int usage, int pressed, int repeat) {
  if (session) session->QueueKey(usage, pressed != 0, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void vornask_release_keys() {
  if (session) session->QueueReleaseOfHeldKeys();
}

EMSCRIPTEN_KEEPALIVE void vornask_set_output_size(int width, int height) {
  if (session) session->SetOutputSize(width, height);
}

// Called at each of the page's refreshes.
EMSCRIPTEN_KEEPALIVE void vornask_draw() {
  if (session) session->Draw();
}

EMSCRIPTEN_KEEPALIVE double vornask_machine_time() {
  return session ? session->machine_seconds() : 0.0;
}

EMSCRIPTEN_KEEPALIVE double vornask_samples_played() {
  return session ? static_cast<double>(session->samples_played()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double vornask_frames_made() {
  return session ? static_cast<double>(session->frames_made()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double vornask_pictures_shown() {
  return session ? static_cast<double>(session->pictures_shown()) : 0.0;
}

// The frame on display as RGBA bytes at its own dot size, its size in `size` (width, height);
// null before the first frame. The bytes stay until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vornask_frame(int* size) {
  const pc::Frame* frame = session ? session->shown_frame() : nullptr;
  if (frame == nullptr || frame->width <= 0 || frame->height <= 0) return nullptr;
  size[0] = frame->width;
  size[1] = frame->height;
  frame_rgba.resize(frame->pixels.size() * 4);
  for (std::size_t i = 0; i < frame->pixels.size(); ++i) {
    const std::uint32_t pixel = frame->pixels[i];
    frame_rgba[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
    frame_rgba[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
    frame_rgba[4 * i + 2] = static_cast<std::uint8_t>(pixel);
    frame_rgba[4 * i + 3] = 0xFF;
  }
  return frame_rgba.data();
}

// Writes the frame on display to web::kScreenshotPath: `raw`, the indexed PNG at the frame's own
// dots; otherwise the picture as shown, 4:3. 0 with vornask_message() set when it cannot. (No
// string argument: the page calls it while a run sleeps, when emscripten's ccall would take it
// for the run's own asynchronous call.)
EMSCRIPTEN_KEEPALIVE int vornask_screenshot(int raw) {
  std::string error;
  const pc::Frame* frame = session ? session->newest_frame() : nullptr;
  if (frame == nullptr) {
    last_message = "there is no picture yet";
    return 0;
  }
  const bool written = raw != 0 ? session->WriteScreenshot(web::kScreenshotPath, &error)
                                : host::WriteShownScreenshot(*frame, web::kScreenshotPath, &error);
  if (!written) {
    last_message = error;
    return 0;
  }
  return 1;
}

}  // extern "C"
