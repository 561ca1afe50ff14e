// SPDX-License-Identifier: GPL-2.0-or-later
// The options and the usage text, with the keys and the exit statuses.
#include "host/window/command_line.h"

namespace window {

// Walks the arguments once from left to right, filling a CommandLine that begins as a plain run in
// the current directory. The order of the branches matters: the options it knows come first, then
// whatever else looks like an option, and what remains is the folder. The first problem ends the
// walk with nullopt and a message in `error`, so a partly filled line never reaches the caller.
// UsageText describes the same options to the user and has to be kept in step by hand.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  CommandLine line;
  bool folder_given = false;
  bool keys_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && argument == "--") {
      // From here on each argument is a folder name, even one with a leading dash: `-- --help`
      // names a folder called --help, and a second `--` is itself a name.
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h")) {
      // The count covers the whole command line, so `--help --fullscreen` and `--fullscreen
      // --help` are both refused, whichever comes first.
      if (arguments.size() != 1) {
        *error = "--help goes alone";
        return std::nullopt;
      }
      line.action = CommandLine::Action::kHelp;
    } else if (!options_ended && argument == "--version") {
      if (arguments.size() != 1) {
        *error = "--version goes alone";
        return std::nullopt;
      }
      line.action = CommandLine::Action::kVersion;
    } else if (!options_ended && argument == "--fullscreen") {
      line.fullscreen = true;
    } else if (!options_ended && (argument == "--keys" || argument == "--at")) {
      // Steps onto the value, so the loop does not see it again as an argument. The value is taken
      // whatever it looks like: in `--keys --at`, the text --at is the key script. `argument`
      // still refers to the option's name for the messages.
      if (++i == arguments.size()) {
        *error = argument + " needs a value";
        return std::nullopt;
      }
      const std::string& text = arguments[i];
      // at_ps serves as its own flag, since an optional that holds 0 still counts as set. An empty
      // key list could not be told from one never given, hence keys_given.
      if ((argument == "--keys" && keys_given) || (argument == "--at" && line.at_ps)) {
        *error = argument + " is given twice: give it once";
        return std::nullopt;
      }
      if (argument == "--keys") {
        // The script parser gets the caller's `error` directly, so its message is passed on
        // without a prefix; --at collects its reason apart and puts the option's name before it.
        auto keys = host::ParseKeyScript(text, error);
        if (!keys) return std::nullopt;
        line.keys = std::move(*keys);
        keys_given = true;
      } else {
        std::string reason;
        line.at_ps = host::ParseSeconds(text, true, &reason);
        if (!line.at_ps) {
          *error = "--at takes a number of seconds: " + reason;
          return std::nullopt;
        }
      }
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      *error = "unknown option \"" + argument + "\"";
      // A lone `-` is too short for this branch and becomes the folder. The length test also keeps
      // argument[0] from being read on an empty argument.
      return std::nullopt;
    } else if (folder_given) {
      *error = "one folder only, not also \"" + argument + "\"";
      return std::nullopt;
    } else if (argument.empty()) {
      *error = "the folder's name is empty";
      // An empty folder in the result stands for the current directory, so accepting "" would
      // quietly run there, for instance when a shell variable in quotes is unset.
      return std::nullopt;
    } else {
      line.folder = argument;
      folder_given = true;
    }
  }
  // With no arguments this is kRun, an empty folder, no keys and no at_ps.
  return line;
}

// One literal joined from adjacent pieces, so each line needs its own \n. The 960x720 here is
// typed out, while MomentCommand builds its size from the shared constants; a change there must be
// repeated here.
std::string UsageText() {
  return "usage: vornask [--fullscreen] [--keys \"AT:KEY,...\"] [--at SECONDS] [FOLDER]\n"
         "       vornask --help | --version\n"
         "Runs the intro in a window on a virtual VGA PC with a sound card, in real time.\n"
         "FOLDER is the program's current directory (default: the current directory); the\n"
         "program shows the VORNASK.NFO that lies there, and skips that screen without it.\n"
         "  --fullscreen      start in fullscreen\n"
         "  --keys \"AT:KEY,...\"  the run's own keys, as vornask-record takes them: KEY pressed\n"
         "                    at AT (seconds or a frame like f300), or AT:+KEY and AT:-KEY for a\n"
         "                    key going down and coming up; they stay whatever the viewer does\n"
         "  --at SECONDS      start at that moment of the run (reached silently)\n"
         "Keys move the program on: any key ends the intro; the NFO then scrolls by on its own\n"
         "for about 29 s and reads no keys; any key ends the greetings, and the program ends.\n"
         "Every key goes to the PC except the window's own:\n"
         "  Alt+Enter         fullscreen or back\n"
         "  Alt+Pause         pause the PC (its time, sound and picture) or go on; keys\n"
         "                    pressed while paused do not reach the PC\n"
         "  Ctrl+F8           mute the sound or unmute it\n"
         "  Ctrl+F5           screenshot of the picture as shown, 960x720 at 4:3 and scaled\n"
         "                    sharp: vornask-T-960x720.png, T the machine time in seconds\n"
         "  Ctrl+Shift+F5     screenshot of the PC's own dots as an indexed PNG that a viewer\n"
         "                    shows at 4:3: vornask-T-indexed.png. Screenshots go into the\n"
         "                    current directory of this process, named on stderr and in the\n"
         "                    title; vornask-record --shot T with --shot-size 960x720 or\n"
         "                    --shot-indexed makes the same files\n"
         "Super (the Windows key, which the PC never sees) moves through the run:\n"
         "  Super+Left/Right  5 s back or on (held: on at the keyboard's repeat)\n"
         "  Super+Comma/Period  one frame back or on, paused\n"
         "  Super+Backspace   held: the run backwards, silent, at twice its speed\n"
         "  Super+F5          the moment on stdout as a vornask-record command: the folder, the\n"
         "                    keys before it with their machine times, and a shot of the\n"
         "                    picture as shown, the same file as Ctrl+F5's\n"
         "While moving, a timeline over the picture shows the time and the run's parts. Going\n"
         "back starts a new branch: the keys pressed after that moment are forgotten.\n"
         "Pause alone is the PC's: its BIOS holds the program until the next key. Ctrl+Pause\n"
         "(or Ctrl+Scroll Lock) is Ctrl-Break.\n"
         "Exit status: the program's exit code (0, or 255 after Ctrl-Break); 0 when the window\n"
         "is closed or destroyed; 1 when no window can be opened (without a display,\n"
         "vornask-record runs the intro headless) or the display goes away; 2 for bad\n"
         "arguments; 4 when the program crashed the machine; 128 + the signal's number after\n"
         "one that would end it: 129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 141 SIGPIPE, 143 SIGTERM,\n"
         "153 SIGXFSZ.\n";
}

}  // namespace window
