// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's options in one table, from which the usage text, the rules for their values
// and the parse are all made: an option is named once, here.
#include "host/record/command_line/options.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <span>

#include "host/common/program_folder.h"
#include "host/common/program_main.h"
#include "host/record/command_line/video_command_line.h"

namespace record {
namespace {

// Arguments are walked left to right, each name looked up in a table whose entry says how its
// value is to be treated. The Value kind tells the loop whether another argument follows, whether
// the option may be repeated and whether the value may be empty; the entry's own function then
// parses it and stores the result in the CommandLine. Rules between options wait until the loop
// has ended, because options may come in any order. The first error ends the parse, with its
// message as the only result.
enum class Value {
  kNone,  // a flag
  kText,  // may be given again, each adding to the last (keys, moments)
  kOnce,  // given twice, one of the two would be dropped without a word: refused
  kPath,  // once, and not empty: an empty path names nothing, which would read as not asked for
};

// One row of the table. The functions are lambdas without captures, which convert to plain
// function pointers, so whatever they need must come through their parameters. A row with a null
// value_name should have Value::kNone and the other way round: the usage goes by the first, the
// parse by the second.
struct Option {
  const char* name;
  const char* value_name;  // as the usage shows it; null for a flag
  Value value;
  // Its lines in the usage, after the first joined by '\n'; null for the options that print
  // something instead of running, listed together on the usage's last line of options.
  const char* help;
  // Takes the value ("" for a flag) into the command line; false with `error` set.
  bool (*take)(const std::string& value, CommandLine* line, std::string* error);
};

// Splits at the first 'x' and wants a whole number on each side. It gives no reason for a refusal;
// the caller words the message.
bool ParseShotSize(const std::string& text, RecordingOptions* options) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  int width = 0, height = 0;
  const char* middle = text.data() + x;
  const char* end = text.data() + text.size();
  const auto [width_end, width_error] = std::from_chars(text.data(), middle, width);
  const auto [height_end, height_error] = std::from_chars(middle + 1, end, height);
  // from_chars stops quietly at the first character it cannot use, so the end pointers are
  // compared as well: "960x720p" leaves the height's end before the 'p', and "9x7x2" leaves it at
  // the second 'x'. An empty side, as in "x720", comes back as an error. A minus sign is parsed,
  // and the lower bound then refuses the number.
  if (width_error != std::errc() || width_end != middle || height_error != std::errc() ||
      height_end != end || width < 1 || height < 1 || width > 7680 || height > 4320) {
    return false;
  }
  // Written only after all checks, so a refused size leaves the options as they were.
  options->shot_width = width;
  options->shot_height = height;
  return true;
}

// Adds to the moments already there, which is what lets --shot and --dump be repeated: "--shot 5
// --shot 8" leaves both. If the text is refused, `into` is untouched and `error` comes from the
// parser.
bool TakeMoments(const std::string& value, std::vector<host::Moment>* into, std::string* error) {
  auto moments = host::ParseMoments(value, true, error);
  if (!moments) return false;
  into->insert(into->end(), moments->begin(), moments->end());
  return true;
}

// The order here is the order of the usage. A new option needs only a row, unless it depends on
// another one; such a rule belongs after the loop in ParseCommandLine.
const Option kOptions[] = {
    {"--keys", "\"AT:KEY,...\"", Value::kText,
     "press and release KEY at AT (seconds like 2.5 or a frame like f300);\n"
     "KEY: a-z 0-9 space enter esc tab backspace f1-f12 up down left right\n"
     "home end pgup pgdn ins del ctrl-c ctrl-break, shift+KEY ctrl+KEY alt+KEY",
     [](const std::string& value, CommandLine* line, std::string* error) {
       auto keys = host::ParseKeyScript(value, error);
       if (!keys) return false;
       // Keys of a repeated --keys follow the earlier ones in the order given; nothing here sorts
       // them by time.
       line->recording.keys.insert(line->recording.keys.end(), keys->begin(), keys->end());
       return true;
     }},
    {"--shot", "AT[,AT...]", Value::kText,
     "PNG of the frame on display at AT (also \"end\"), into --out\n"
     "(the frame's own dots, with their 4:3 shape in a pHYs chunk)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return TakeMoments(value, &line->recording.shots, error);
     }},
    {"--shot-size", "WxH", Value::kOnce,
     "with --shot, also shot-AT-WxH.png: the frame as the window shows it\n"
     "at that size (4:3, sharp, black bars on the longer sides)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       if (ParseShotSize(value, &line->recording)) return true;
       *error = "--shot-size takes WIDTHxHEIGHT from 1x1 to 7680x4320, not '" + value + "'";
       return false;
     }},
    {"--shot-indexed", nullptr, Value::kNone,
     "with --shot, also shot-AT-indexed.png: the frame with its palette",
     [](const std::string&, CommandLine* line, std::string*) {
       line->recording.indexed_shots = true;
       return true;
     }},
    {"--dump", "AT[,AT...]", Value::kText,
     "machine state at AT (also \"end\") into a folder under --out",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return TakeMoments(value, &line->recording.dumps, error);
     }},
    {"--wav", "FILE", Value::kPath, "the sound card's output, 16-bit mono at 49,716 Hz",
     [](const std::string& value, CommandLine* line, std::string*) {
       // Only the name is kept; parsing opens no file.
       line->recording.wav_path = value;
       return true;
     }},
    {"--video", "FILE", Value::kPath,
     "a video of the run with its sound (.mp4, .mkv or .webm), made by ffmpeg",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return ParseVideoPath(value, &line->recording, error);
     }},
    {"--video-size", "WxH", Value::kOnce, "the video's picture, 4:3 (default 960x720)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return ParseVideoSize(value, &line->recording, error);
     }},
    {"--video-fps", "N", Value::kOnce,
     "a constant N frames a second, each the frame on display at its time\n"
     "(default: every frame the machine finished, at its own time)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return ParseVideoRate(value, &line->recording, error);
     }},
    {"--lossless", nullptr, Value::kNone,
     "with --video FILE.mkv: lossless RGB (H.264 at quantiser 0), whose\n"
     "frames decode to exactly the --shot-size shots of the same moments",
     [](const std::string&, CommandLine* line, std::string*) {
       // Nothing about --video is asked here, as it may still come later on the line.
       line->recording.video.lossless = true;
       return true;
     }},
    {"--sheet", "FILE.png", Value::kPath,
     "a contact sheet: the frame on display every --sheet-every seconds",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return ParseSheetPath(value, &line->recording, error);
     }},
    {"--sheet-every", "SECONDS", Value::kOnce,
     "the contact sheet's interval in machine time (default 2)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       return ParseSheetInterval(value, &line->recording, error);
     }},
    {"--out", "DIR", Value::kPath, "where shots and dumps go (default ./record)",
     [](const std::string& value, CommandLine* line, std::string*) {
       line->recording.out_directory = value;
       return true;
     }},
    {"--machine", "vga|ega", Value::kOnce, "the display adapter (default vga)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       if (value == "vga") {
         line->recording.profile.display = pc::DisplayAdapter::kVga;
       } else if (value == "ega") {
         line->recording.profile.display = pc::DisplayAdapter::kEga;
       } else {
         *error = "--machine takes vga or ega, not '" + value + "'";
         return false;
       }
       return true;
     }},
    {"--no-adlib", nullptr, Value::kNone, "a PC without a sound card",
     [](const std::string&, CommandLine* line, std::string*) {
       line->recording.profile.adlib = false;
       return true;
     }},
    {"--dir", "DIR", Value::kPath, "the program's current directory (default: this directory)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       // The problem text says what is wrong with the folder, and the option's name is put before
       // it so that the user knows which argument to mend.
       if (const auto problem = host::ProgramFolderProblem(value)) {
         *error = "--dir: " + *problem;
         return false;
       }
       // Made absolute now, so that the folder stays the same one even if the process changes its
       // current directory later.
       line->recording.profile.dos_directory = std::filesystem::absolute(value);
       return true;
     }},
    {"--until", "SECONDS", Value::kOnce, "stop after this much machine time (default 600)",
     [](const std::string& value, CommandLine* line, std::string* error) {
       // The parser's reason goes into a string of its own, because the final message puts the
       // option's rule in front of it.
       std::string reason;
       const auto until_ps = host::ParseSeconds(value, false, &reason);
       if (!until_ps) {
         *error = "--until takes a number of seconds after 0: " + reason;
         return false;
       }
       line->recording.until_ps = *until_ps;
       // Tells a limit the user asked for from the default, even when both are the same number.
       line->recording.until_given = true;
       return true;
     }},
    {"--log", "FILE", Value::kPath, "one line per interrupt call, vector change, key and exit",
     [](const std::string& value, CommandLine* line, std::string*) {
       line->recording.log_path = value;
       return true;
     }},
    {"--help", nullptr, Value::kNone, nullptr,
     [](const std::string&, CommandLine* line, std::string*) {
       // Only noted: parsing goes on, so "--help --nonsense" still ends as an unknown option.
       line->help = true;
       return true;
     }},
    {"--version", nullptr, Value::kNone, nullptr,
     [](const std::string&, CommandLine* line, std::string*) {
       line->version = true;
       return true;
     }},
};

// The short spelling that every program takes for its help.
constexpr const char* kShortHelp = "-h";

// The usage's column where an option's help begins.
constexpr std::size_t kHelpColumn = 24;

// Builds the usage's lines from the table. Rows with help text get a line each, in table order;
// rows without are gathered into one closing line, "  --help, --version".
std::string OptionLines() {
  std::string text;
  std::string others;
  for (const Option& option : kOptions) {
    if (option.help == nullptr) {
      others += (others.empty() ? "  " : ", ") + std::string(option.name);
      continue;
    }
    std::string left = std::string("  ") + option.name;
    if (option.value_name) left += std::string(" ") + option.value_name;
    // Pads to the help column but keeps at least one space after a long name: "  --wav FILE" is 12
    // characters and grows to 24, "  --sheet-every SECONDS" is 23 and gets just the one.
    left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    std::string help = option.help;
    // Indents the further lines of a help text to the same column. The search resumes right after
    // the newline just handled; the spaces put in there hold no newline, so the loop ends.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, kHelpColumn, ' ');
    text += left + help + "\n";
  }
  return text + others + "\n";
}

// Names must match in full: neither a shortened name nor "--wav=FILE" is found. The pointer leads
// into the static table, so it stays valid and is not to be freed; null means that no option has
// this name.
const Option* FindOption(const std::string& name) {
  const std::string wanted = name == kShortHelp ? "--help" : name;
  for (const Option& option : kOptions) {
    if (wanted == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

// Only the option lines come from the table. The limits, examples and exit statuses around them
// are fixed text, to be changed by hand along with the behaviour they describe.
std::string UsageText() {
  return "usage: vornask-record [options]\n"
         "Runs the intro headless on the virtual PC, as fast as the host allows, and records "
         "it.\n" +
         OptionLines() +
         R"(Every time (AT, SECONDS) may be up to 9000000 s (104 days) of machine time. Every output's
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

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  CommandLine line;
  RecordingOptions& options = line.recording;
  // Defaults go in before the loop, so that --dir can replace this one.
  options.profile.dos_directory = std::filesystem::current_path();
  options.profile.command_name = host::kProgramCommandName;
  std::map<std::string, std::string> given;  // the options taken once, as given
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    const Option* option = FindOption(name);
    if (option == nullptr) {
      *error = "unknown option '" + name + "'";
      return std::nullopt;
    }
    std::string value;
    // The next argument is the value whatever it looks like: "--wav --log" asks for a file named
    // "--log". Stepping `i` here keeps the loop from reading it as an option.
    if (option->value != Value::kNone) {
      if (i + 1 >= arguments.size()) {
        *error = name + " needs a value";
        return std::nullopt;
      }
      value = arguments[++i];
    }
    // Flags and kText options are left out, since repeating a flag changes nothing and repeated
    // texts add up. For the others the earlier value is kept, so that the message can show both.
    if (option->value == Value::kOnce || option->value == Value::kPath) {
      if (const auto before = given.find(name); before != given.end()) {
        *error =
            name + " is given twice ('" + before->second + "' and '" + value + "'): give it once";
        return std::nullopt;
      }
      given[name] = value;
    }
    // Asked before the row's function runs, so the functions of path options need no check for an
    // empty value.
    if (option->value == Value::kPath && value.empty()) {
      *error = name + " needs a path, not an empty one";
      return std::nullopt;
    }
    if (!option->take(value, &line, error)) return std::nullopt;
  }
  // Waits for the end of the loop because --shot may come after the options that need it. A width
  // above 0 means that --shot-size was given, as ParseShotSize accepts nothing smaller than 1. If
  // both dependent options were given, the message names --shot-indexed.
  if (options.shots.empty() && (options.shot_width > 0 || options.indexed_shots)) {
    *error =
        std::string(options.indexed_shots ? "--shot-indexed" : "--shot-size") + " needs --shot";
    return std::nullopt;
  }
  // The video options are likewise judged together, once all of them are in, and this check fills
  // in `error` itself.
  if (!CheckVideoOptions(options, error)) return std::nullopt;
  return line;
}

}  // namespace record
