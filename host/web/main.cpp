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

using web::kBadKeys;
using web::kBadStop;
using web::kMachineCrashed;
using web::kRunStopped;

// The run on now, or the one that ended last (kept for its frame and times).
std::unique_ptr<web::WebSession> session;
std::string last_message;
std::vector<std::uint8_t> frame_rgba;

std::optional<pc::Picoseconds> ParseStop(const char* stop, std::string* error) {
  const auto stop_ps = host::ParseSeconds(stop, true, error);
  if (!stop_ps) *error = "stop= takes a number of seconds: " + *error;
  return stop_ps;
}

}  // namespace

extern "C" {

// Runs the program from power-on; returns its exit code, or one of page_boundary.h's negative
// codes with vornask_message() saying why. `keys`: a key script as the recorder takes it;
// `stop`, when `has_stop`: the machine time to halt at, in seconds, within the recorder's limits.
EMSCRIPTEN_KEEPALIVE int vornask_run(const char* keys, int has_stop, const char* stop, int fast,
                                     int output_width, int output_height) {
  web::SessionOptions options;
  options.fast = fast != 0;
  std::string error;
  const auto script = host::ParseKeyScript(keys, &error);
  if (!script) {
    last_message = error;
    return kBadKeys;
  }
  options.keys = *script;
  if (has_stop != 0) {
    const auto stop_ps = ParseStop(stop, &error);
    if (!stop_ps) {
      last_message = error;
      return kBadStop;
    }
    options.stop_ps = *stop_ps;
  }
  session = std::make_unique<web::WebSession>(std::move(options));
  session->SetOutputSize(output_width, output_height);
  pc::MachineProfile profile;
  profile.dos_directory = web::kDosDirectory;
  profile.command_name = host::kProgramCommandName;
  const pc::RunResult result = session->Run(profile, &ProgramEntry);
  last_message = result.message;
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

// Checks a key script and a stop time as vornask_run takes them, for the page to say what is wrong
// with its link when it loads: 0 when both are good, else the code vornask_run would return, with
// vornask_message() saying why.
EMSCRIPTEN_KEEPALIVE int vornask_check_keys(const char* keys) {
  return host::ParseKeyScript(keys, &last_message) ? 0 : kBadKeys;
}

EMSCRIPTEN_KEEPALIVE int vornask_check_stop(const char* stop) {
  return ParseStop(stop, &last_message) ? 0 : kBadStop;
}

// The moment that names the frame on display, in whole milliseconds of machine time: the first
// after its display ended, where the recorder's --shot shows this frame, as the window names its
// screenshots. -1 before the first frame.
EMSCRIPTEN_KEEPALIVE double vornask_frame_moment_ms() {
  const pc::Frame* frame = session ? session->newest_frame() : nullptr;
  if (frame == nullptr) return -1;
  return static_cast<double>(frame->time_ps / pc::kPicosecondsPerMillisecond + 1);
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
  const pc::Frame* frame = session ? session->newest_frame() : nullptr;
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
