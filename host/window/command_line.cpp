// SPDX-License-Identifier: GPL-2.0-or-later
// The options and the usage text, with the keys and the exit statuses.
#include "host/window/command_line.h"

namespace window {

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  CommandLine line;
  bool folder_given = false;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h")) {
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
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      *error = "unknown option \"" + argument + "\"";
      return std::nullopt;
    } else if (folder_given) {
      *error = "one folder only, not also \"" + argument + "\"";
      return std::nullopt;
    } else if (argument.empty()) {
      *error = "the folder's name is empty";
      return std::nullopt;
    } else {
      line.folder = argument;
      folder_given = true;
    }
  }
  return line;
}

std::string UsageText() {
  return "usage: vornask [--fullscreen] [FOLDER]\n"
         "       vornask --help | --version\n"
         "Runs the intro in a window on a virtual VGA PC with a sound card, in real time.\n"
         "FOLDER is the program's current directory (default: the current directory); the\n"
         "program shows the VORNASK.NFO that lies there, and skips that screen without it.\n"
         "  --fullscreen      start in fullscreen\n"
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
         "Pause alone is the PC's: its BIOS holds the program until the next key. Ctrl+Pause\n"
         "(or Ctrl+Scroll Lock) is Ctrl-Break.\n"
         "Exit status: the program's exit code (0, or 255 after Ctrl-Break); 0 when the window\n"
         "is closed or destroyed; 1 when no window can be opened (without a display,\n"
         "vornask-record runs the intro headless) or the display goes away; 2 for bad\n"
         "arguments; 4 when the program crashed the machine; 130 on SIGINT; 143 on SIGTERM.\n";
}

}  // namespace window
