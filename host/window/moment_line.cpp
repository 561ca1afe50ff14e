// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder's options as its --help names them.
#include "host/window/moment_line.h"

#include "host/common/shown_screenshot.h"

namespace window {

// Builds the recorder command by joining strings, with the folder and the keys passed through
// ShellWord; `moment` goes in bare, so it must be text the shell leaves as it is.
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so it's becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string MomentCommand(const std::filesystem::path& folder, const std::string& keys,
                          const std::string& moment) {
  std::string line = "vornask-record --dir " + ShellWord(folder.string());
  if (!keys.empty()) line += " --keys " + ShellWord(keys);
  return line + " --shot " + moment + " --shot-size " +
         std::to_string(host::kShownScreenshotWidth) + "x" +
         std::to_string(host::kShownScreenshotHeight) + " --until " + moment;
}

}  // namespace window
