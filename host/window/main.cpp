// SPDX-License-Identifier: GPL-2.0-or-later
// vornask: the intro in a window, heard and played in real time.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/program_folder.h"
#include "host/common/program_main.h"
#include "host/common/stop_signals.h"
#include "host/window/command_line.h"
#include "host/window/quiet_stderr.h"
#include "host/window/runtime_folder.h"
#include "host/window/screenshot_file.h"
#include "host/window/sound_output.h"
#include "host/window/window_display.h"
#include "host/window/window_session.h"
#include "pc/adlib/opl_timing.h"
#include "program/sequence/program.h"

namespace {

using host::kExitBadArguments;
using host::kExitHostFailure;
using host::kExitMachineCrashed;

// Opens SDL's video on a real display. Without one SDL falls back to drawing off screen, which
// only counts when the user asked for it by name.
bool InitDisplay(std::string* error) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  // SIGINT and SIGTERM are ours (stop_signals), not turned into a close of the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  window::QuietStderr quiet;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = SDL_GetError();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") &&
      (requested == nullptr || driver != requested)) {
    *error = "SDL found only its off-screen driver";
    SDL_Quit();
    return false;
  }
  return true;
}

bool OpenSound(window::SoundOutput& sound, std::string* error) {
  window::QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  return sound.Open(static_cast<int>(pc::kOplSampleRateHz), error);
}

// The folder the program runs in, absolute, or nothing with a message.
std::optional<std::filesystem::path> ProgramFolder(const std::filesystem::path& given) {
  std::error_code error;
  const std::filesystem::path folder = given.empty() ? std::filesystem::current_path(error)
                                                     : std::filesystem::absolute(given, error);
  if (error) {
    std::fprintf(stderr, "vornask: cannot find the folder: %s\n", error.message().c_str());
    return std::nullopt;
  }
  if (const auto problem = host::ProgramFolderProblem(given.empty() ? folder : given)) {
    std::fprintf(stderr, "vornask: %s\n", problem->c_str());
    return std::nullopt;
  }
  return folder;
}

// `window_gone` is set when another client destroyed the window.
int RunInWindow(const window::CommandLine& line, const std::filesystem::path& folder,
                bool* window_gone) {
  std::string error;
  if (!InitDisplay(&error)) {
    std::fprintf(stderr,
                 "vornask: no display available (%s); vornask-record runs the intro headless\n",
                 error.c_str());
    return kExitHostFailure;
  }
  window::WindowDisplay display;
  if (!display.Open(&error)) {
    std::fprintf(stderr, "vornask: %s\n", error.c_str());
    return kExitHostFailure;
  }
  if (line.fullscreen) display.ToggleFullscreen();
  SDL_StopTextInput();  // keys only: no input method in between

  window::SoundOutput sound;
  if (!OpenSound(sound, &error))
    std::fprintf(stderr, "vornask: no sound device (%s); running silently\n", error.c_str());

  std::error_code cwd_error;
  const std::filesystem::path screenshot_directory = std::filesystem::current_path(cwd_error);
  if (cwd_error) {
    std::fprintf(stderr, "vornask: cannot find the current directory: %s\n",
                 cwd_error.message().c_str());
    return kExitHostFailure;
  }
  pc::MachineProfile profile;
  profile.dos_directory = folder;
  profile.command_name = host::kProgramCommandName;
  window::ScreenshotFiles screenshots(screenshot_directory);
  window::WindowSession session(display, sound, screenshots);
  const pc::RunResult result = session.Run(profile, &ProgramEntry, line.keys, line.at_ps);

  *window_gone = session.window_gone();
  if (session.stop_signal() != 0) return host::ExitStatusAfterSignal(session.stop_signal());
  int status = result.exit_code;
  if (result.end == pc::RunResult::End::kStopped) {
    status = 0;
  } else if (result.end == pc::RunResult::End::kFault) {
    std::fprintf(stderr, "vornask: the program crashed the machine: %s\n", result.message.c_str());
    status = kExitMachineCrashed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const auto line = window::ParseCommandLine(arguments, &error);
  using Action = window::CommandLine::Action;
  if (const auto status = host::AnswerWithoutRunning(
          "vornask", line ? nullptr : &error, line && line->action == Action::kHelp,
          line && line->action == Action::kVersion, window::UsageText()))
    return *status;
  const auto folder = ProgramFolder(line->folder);
  if (!folder) return kExitBadArguments;
  host::CatchStopSignals();
  // Made before SDL loads any sound library, removed after SDL has let go of them.
  const window::RuntimeFolder runtime_folder;
  if (!runtime_folder.error().empty())
    std::fprintf(stderr, "vornask: %s; the sound library may leave its own behind\n",
                 runtime_folder.error().c_str());
  // Said before the run, for the program itself says nothing when the file is missing.
  if (const auto notice = host::MissingNfoNotice(*folder))
    std::fprintf(stderr, "vornask: %s\n", notice->c_str());
  try {
    bool window_gone = false;
    const int status = RunInWindow(*line, *folder, &window_gone);
    if (window_gone) {
      // The display connections still hold requests about the window, which fail; SDL's video
      // shutdown would have them reported by Xlib's default handler, which exits with 1. The
      // window is gone already: the rest goes with the process.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      SDL_Quit();
    }
    return status;
  } catch (const std::exception& failure) {
    SDL_Quit();
    std::fprintf(stderr, "vornask: %s\n", failure.what());
    return kExitHostFailure;
  }
}
