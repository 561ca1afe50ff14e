// Parsing of the recorder's options.
#include "host/record/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "host/record/video_command_line.h"

namespace record {

// Supplies the usage text and reads the arguments from left to right into a CommandLine.
// ParseCommandLine fetches values through a lambda that moves its index on, hands keys, moments
// and video options to their own parsers, and gives up at the first error. Rules that join several
// options wait for CheckVideoOptions after the loop. The usage text spells out defaults, names and
// exit codes by hand, so a change to one of them has to be made there too.
std::string UsageText() {
  return R"(usage: vornask-record [options]
Runs the intro headless on the virtual PC, as fast as the host allows, and records it.
  --keys "AT:KEY,..."   press and release KEY at AT (seconds like 2.5 or a frame like f300);
                        KEY: a-z 0-9 space enter esc tab backspace f1-f12 up down left right
                        home end pgup pgdn ins del ctrl-c ctrl-break, shift+KEY ctrl+KEY alt+KEY
  --shot AT[,AT...]     PNG of the frame on display at AT (also "end"), into --out
  --shot-indexed        with --shot, also an indexed PNG of 256-colour frames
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
Exit status: the program's exit code; 124 when stopped by --until; 2 for bad options;
3 when an output could not be written (ffmpeg missing or failing among them); 4 when the
program crashed the machine.
)";
}

namespace {

// The whole text must be a number, so "5s" is refused, while "2.5" and "1e3" are accepted.
// from_chars also reads "inf" and "nan"; the isfinite test is needed because a nan compares false
// with both limits and would slip past them.
std::optional<double> ParseSeconds(const std::string& text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  CommandLine line;
  RecordingOptions& options = line.recording;
  // Set before the loop, so that --dir can replace it.
  options.profile.dos_directory = std::filesystem::current_path();
  options.profile.command_name = "vornask";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Captures i by reference and steps it onto the value: for an option at index 2 it returns
    // arguments[3], and the loop goes on at 4. The next argument is taken whatever it looks like,
    // so "--wav --log" names a file "--log".
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) {
        *error = option + " needs a value";
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (option == "--help" || option == "-h") {
      // The loop goes on after this, so a bad option later in the line still makes the whole parse
      // fail, help or not.
      line.help = true;
    } else if (option == "--version") {
      line.version = true;
    } else if (option == "--keys") {
      auto text = value();
      if (!text) return std::nullopt;
      auto keys = ParseKeyScript(*text, error);
      if (!keys) return std::nullopt;
      // Appended, so a repeated --keys adds to the earlier script. The keys stand here in the
      // order given, not sorted by time.
      options.keys.insert(options.keys.end(), keys->begin(), keys->end());
    } else if (option == "--shot" || option == "--dump") {
      auto text = value();
      if (!text) return std::nullopt;
      auto moments = ParseMoments(*text, true, error);
      if (!moments) return std::nullopt;
      // Both options share one syntax and differ only in the list they fill; a repeated option
      // adds its moments to that list.
      auto& into = option == "--shot" ? options.shots : options.dumps;
      into.insert(into.end(), moments->begin(), moments->end());
    } else if (option == "--lossless") {
      // Only noted here, as --video may still follow; CheckVideoOptions later requires the .mkv
      // file.
      options.video.lossless = true;
    } else if (option == "--shot-indexed") {
      options.indexed_shots = true;
    } else if (option == "--wav") {
      auto text = value();
      if (!text) return std::nullopt;
      options.wav_path = *text;
    } else if (IsVideoOption(option)) {
      auto text = value();
      // Either failure has already set error: the lambda when the value is missing, the parser
      // when it is wrong. The order matters, since text may be dereferenced only when it holds a
      // value.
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
      // The comparison is exact, so "VGA" is refused.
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
      std::error_code code;
      // With the error_code a path that cannot be examined ends in the message below instead of an
      // exception.
      if (!std::filesystem::is_directory(*text, code)) {
        *error = "--dir: '" + *text + "' is not a directory";
        return std::nullopt;
      }
      // Made absolute against the current directory of this moment, so a later change of directory
      // does not move it.
      options.profile.dos_directory = std::filesystem::absolute(*text);
    } else if (option == "--until") {
      auto text = value();
      if (!text) return std::nullopt;
      auto seconds = ParseSeconds(*text);
      if (!seconds) {
        *error = "--until takes a positive number of seconds, not '" + *text + "'";
        return std::nullopt;
      }
      options.until_ps = static_cast<pc::Picoseconds>(std::llround(*seconds * 1e12));
      // Tells a limit that was asked for from the default, even when the two are equal; main
      // prints its hint about the default limit only when this is unset.
      options.until_given = true;
    } else {
      *error = "unknown option '" + option + "'";
      return std::nullopt;
    }
  }
  // Has to follow the loop: the thumbnail count depends on both --until and --sheet-every, which
  // may come in either order.
  if (!CheckVideoOptions(options, error)) return std::nullopt;
  return line;
}

}  // namespace record
