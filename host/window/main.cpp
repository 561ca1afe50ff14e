// vornask: the intro in a window, heard and played in real time.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "host/window/command_line.h"
#include "host/window/quiet_stderr.h"
#include "host/window/screenshot_file.h"
#include "host/window/sound_output.h"
#include "host/window/window_display.h"
#include "host/window/window_session.h"
#include "pc/adlib/opl_timing.h"
#include "sequence/program.h"

namespace {

constexpr int kHostFailure = 1;
constexpr int kBadArguments = 2;
constexpr int kMachineCrashed = 4;

// Opens SDL's video on a real display. Without one SDL falls back to drawing off screen, which
// only counts when the user asked for it by name.
bool InitDisplay(std::string* error) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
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

int RunInWindow() {
  std::string error;
  if (!InitDisplay(&error)) {
    std::fprintf(stderr,
                 "vornask: no display available (%s); vornask-record runs the intro headless\n",
                 error.c_str());
    return kHostFailure;
  }
  window::WindowDisplay display;
  if (!display.Open(&error)) {
    std::fprintf(stderr, "vornask: %s\n", error.c_str());
    return kHostFailure;
  }
  SDL_StopTextInput();  // keys only: no input method in between

  window::SoundOutput sound;
  if (!OpenSound(sound, &error))
    std::fprintf(stderr, "vornask: no sound device (%s); running silently\n", error.c_str());

  std::error_code cwd_error;
  const std::filesystem::path directory = std::filesystem::current_path(cwd_error);
  if (cwd_error) {
    std::fprintf(stderr, "vornask: cannot find the current directory: %s\n",
                 cwd_error.message().c_str());
    return kHostFailure;
  }
  pc::MachineProfile profile;
  profile.dos_directory = directory;
  profile.command_name = "vornask";
  window::ScreenshotFiles screenshots(directory);
  window::WindowSession session(display, sound, screenshots);
  const pc::RunResult result = session.Run(profile, &ProgramEntry);

  int status = result.exit_code;
  if (result.end == pc::RunResult::End::kStopped) {
    status = 0;
  } else if (result.end == pc::RunResult::End::kFault) {
    std::fprintf(stderr, "vornask: the program crashed the machine: %s\n", result.message.c_str());
    status = kMachineCrashed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const auto line = window::ParseCommandLine(arguments, &error);
  if (!line) {
    std::fprintf(stderr, "vornask: %s\n%s", error.c_str(), window::UsageText().c_str());
    return kBadArguments;
  }
  if (*line == window::CommandLine::kHelp) {
    std::fputs(window::UsageText().c_str(), stdout);
    return 0;
  }
  if (*line == window::CommandLine::kVersion) {
    std::puts("vornask " VORNASK_VERSION);
    return 0;
  }
  try {
    const int status = RunInWindow();
    SDL_Quit();
    return status;
  } catch (const std::exception& failure) {
    SDL_Quit();
    std::fprintf(stderr, "vornask: %s\n", failure.what());
    return kHostFailure;
  }
}
