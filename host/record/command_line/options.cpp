// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of the recorder's options.
#include "host/record/command_line/options.h"

#include <charconv>
#include <filesystem>
#include <map>

#include "host/common/program_folder.h"
#include "host/record/command_line/video_command_line.h"

namespace record {

std::string UsageText() {
  return R"(usage: vornask-record [options]
Runs the intro headless on the virtual PC, as fast as the host allows, and records it.
  --keys "AT:KEY,..."   press and release KEY at AT (seconds like 2.5 or a frame like f300);
                        KEY: a-z 0-9 space enter esc tab backspace f1-f12 up down left right
                        home end pgup pgdn ins del ctrl-c ctrl-break, shift+KEY ctrl+KEY alt+KEY
  --shot AT[,AT...]     PNG of the frame on display at AT (also "end"), into --out
                        (the frame's own dots, with their 4:3 shape in a pHYs chunk)
  --shot-size WxH       with --shot, also shot-AT-WxH.png: the frame as the window shows it
                        at that size (4:3, sharp, black bars on the longer sides)
  --shot-indexed        with --shot, also shot-AT-indexed.png: the frame with its palette
  --dump AT[,AT...]     machine state at AT (also "end") into a folder under --out
  --wav FILE            the sound card's output, 16-bit mono at 49,716 Hz
  --video FILE          a video of the run with its sound (.mp4, .mkv or .webm), made by ffmpeg
  --video-size WxH      the video's picture, 4:3 (default 960x720)
  --video-fps N         a constant N frames a second, each the frame on display at its time
                        (default: every frame the machine finished, at its own time)
  --lossless            with --video FILE.mkv: lossless RGB (H.264 at quantiser 0), whose
                        frames decode to exactly the --shot-size shots of the same moments
  --sheet FILE.png      a contact sheet: the frame on display every --sheet-every seconds
  --sheet-every SECONDS the contact sheet's interval in machine time (default 2)
  --out DIR             where shots and dumps go (default ./record)
  --machine vga|ega     the display adapter (default vga)
  --no-adlib            a PC without a sound card
  --dir DIR             the program's current directory (default: this directory)
  --until SECONDS       stop after this much machine time (default 600)
  --log FILE            one line per interrupt call, vector change, key and exit
  --help, --version
Every time (AT, SECONDS) may be up to 9000000 s (104 days) of machine time. Every output's
path is checked before the run. A signal that would end it (SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
SIGTERM, SIGXFSZ) stops the run and closes every output as a whole, shorter file.
The program moves on by keys: a key ends the intro; the NFO then scrolls by on its own for
about 29 s and reads no keys; a key ends the greetings, and the program ends. Without a
VORNASK.NFO in --dir the greetings follow the intro at once.
Examples:
  vornask-record --keys "10:space,45:space" --shot 8,end --wav run.wav
      the whole program (the NFO runs from 10 s to 39.2 s, the program exits at 45.4 s):
      record/shot-8.png, record/shot-end.png (the screen it left) and its sound in run.wav
  vornask-record --keys "10:space,45:space" --video run.mp4 --sheet run.png
      the same run as a video with its sound, and a contact sheet of it
  vornask-record --until 20 --shot 5,f600 --out intro
      20 s of the intro alone (exit status 124): shots at 5 s and at frame 600 in intro/
Exit status: the program's exit code; 124 when stopped by --until; 128 + the signal's number
after one (129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 141 SIGPIPE or a --log whose reader went, 143
SIGTERM, 153 SIGXFSZ); 2 for bad options; 3 when an output could not be written (ffmpeg
missing or failing among them, or a disk too small for the video); 4 when the program crashed
the machine.
)";
}

namespace {

// Options that take one value: given twice, one of the two would be dropped without a word.
bool TakesOneValue(const std::string& option) {
  for (const char* name :
       {"--shot-size", "--wav", "--video", "--video-size", "--video-fps", "--sheet",
        "--sheet-every", "--out", "--machine", "--dir", "--until", "--log"}) {
    if (option == name) return true;
  }
  return false;
}

// Options whose value is a path: an empty one names nothing, which would read as not asked for.
bool TakesAPath(const std::string& option) {
  for (const char* name : {"--wav", "--video", "--sheet", "--out", "--dir", "--log"}) {
    if (option == name) return true;
  }
  return false;
}

bool ParseShotSize(const std::string& text, RecordingOptions* options) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  int width = 0, height = 0;
  const char* middle = text.data() + x;
  const char* end = text.data() + text.size();
  const auto [width_end, width_error] = std::from_chars(text.data(), middle, width);
  const auto [height_end, height_error] = std::from_chars(middle + 1, end, height);
  if (width_error != std::errc() || width_end != middle || height_error != std::errc() ||
      height_end != end || width < 1 || height < 1 || width > 7680 || height > 4320) {
    return false;
  }
  options->shot_width = width;
  options->shot_height = height;
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  CommandLine line;
  RecordingOptions& options = line.recording;
  options.profile.dos_directory = std::filesystem::current_path();
  options.profile.command_name = "vornask";
  std::map<std::string, std::string> given;  // the options that take one value, as given
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (TakesOneValue(option) && i + 1 < arguments.size()) {
      const std::string& text = arguments[i + 1];
      if (const auto before = given.find(option); before != given.end()) {
        *error =
            option + " is given twice ('" + before->second + "' and '" + text + "'): give it once";
        return std::nullopt;
      }
      if (TakesAPath(option) && text.empty()) {
        *error = option + " needs a path, not an empty one";
        return std::nullopt;
      }
      given[option] = text;
    }
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) {
        *error = option + " needs a value";
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (option == "--help" || option == "-h") {
      line.help = true;
    } else if (option == "--version") {
      line.version = true;
    } else if (option == "--keys") {
      auto text = value();
      if (!text) return std::nullopt;
      auto keys = host::ParseKeyScript(*text, error);
      if (!keys) return std::nullopt;
      options.keys.insert(options.keys.end(), keys->begin(), keys->end());
    } else if (option == "--shot" || option == "--dump") {
      auto text = value();
      if (!text) return std::nullopt;
      auto moments = host::ParseMoments(*text, true, error);
      if (!moments) return std::nullopt;
      auto& into = option == "--shot" ? options.shots : options.dumps;
      into.insert(into.end(), moments->begin(), moments->end());
    } else if (option == "--lossless") {
      options.video.lossless = true;
    } else if (option == "--shot-size") {
      auto text = value();
      if (!text) return std::nullopt;
      if (!ParseShotSize(*text, &options)) {
        *error = "--shot-size takes WIDTHxHEIGHT from 1x1 to 7680x4320, not '" + *text + "'";
        return std::nullopt;
      }
    } else if (option == "--shot-indexed") {
      options.indexed_shots = true;
    } else if (option == "--wav") {
      auto text = value();
      if (!text) return std::nullopt;
      options.wav_path = *text;
    } else if (IsVideoOption(option)) {
      auto text = value();
      if (!text || !ParseVideoOption(option, *text, &options, error)) return std::nullopt;
    } else if (option == "--log") {
      auto text = value();
      if (!text) return std::nullopt;
      options.log_path = *text;
    } else if (option == "--out") {
      auto text = value();
      if (!text) return std::nullopt;
      options.out_directory = *text;
    } else if (option == "--machine") {
      auto text = value();
      if (!text) return std::nullopt;
      if (*text == "vga") {
        options.profile.display = pc::DisplayAdapter::kVga;
      } else if (*text == "ega") {
        options.profile.display = pc::DisplayAdapter::kEga;
      } else {
        *error = "--machine takes vga or ega, not '" + *text + "'";
        return std::nullopt;
      }
    } else if (option == "--no-adlib") {
      options.profile.adlib = false;
    } else if (option == "--dir") {
      auto text = value();
      if (!text) return std::nullopt;
      if (const auto problem = host::ProgramFolderProblem(*text)) {
        *error = "--dir: " + *problem;
        return std::nullopt;
      }
      options.profile.dos_directory = std::filesystem::absolute(*text);
    } else if (option == "--until") {
      auto text = value();
      if (!text) return std::nullopt;
      std::string reason;
      const auto until_ps = host::ParseSeconds(*text, false, &reason);
      if (!until_ps) {
        *error = "--until takes a number of seconds after 0: " + reason;
        return std::nullopt;
      }
      options.until_ps = *until_ps;
      options.until_given = true;
    } else {
      *error = "unknown option '" + option + "'";
      return std::nullopt;
    }
  }
  if (options.shots.empty() && (options.shot_width > 0 || options.indexed_shots)) {
    *error =
        std::string(options.indexed_shots ? "--shot-indexed" : "--shot-size") + " needs --shot";
    return std::nullopt;
  }
  if (!CheckVideoOptions(options, error)) return std::nullopt;
  return line;
}

}  // namespace record
