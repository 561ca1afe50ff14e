// The options and the usage text, with the exit statuses.
#include "host/window/command_line.h"

namespace window {

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string* error) {
  if (arguments.empty()) return CommandLine::kRun;
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    return CommandLine::kHelp;
  if (arguments.size() == 1 && arguments[0] == "--version") return CommandLine::kVersion;
  for (const std::string& argument : arguments) {
    if (argument != "--help" && argument != "-h" && argument != "--version") {
      *error = "unknown argument \"" + argument + "\"";
      return std::nullopt;
    }
  }
  *error = "--help and --version go alone";
  return std::nullopt;
}

std::string UsageText() {
  return "usage: vornask [--help | --version]\n"
         "Runs the intro in a window on a virtual VGA PC with a sound card, in real time. The\n"
         "program's current directory is this one (it shows VORNASK.NFO if it lies here).\n"
         "Every key goes to the PC except these:\n"
         "  Alt+Enter         fullscreen or back\n"
         "  Ctrl+F5           screenshot of the picture as vornask-NNNN.png in this directory\n"
         "Ctrl+Pause (or Ctrl+ScrollLock) is Ctrl-Break. Closing the window ends the run.\n"
         "Exit status: the program's exit code (0, or 255 after Ctrl-Break); 0 when the window\n"
         "is closed; 1 when no window can be opened (without a display, vornask-record runs the\n"
         "intro headless); 2 for bad arguments; 4 when the program crashed the machine.\n";
}

}  // namespace window
