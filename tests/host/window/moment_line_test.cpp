// SPDX-License-Identifier: GPL-2.0-or-later
// The moment line's words reach the recorder as they were, through a real shell, whatever a
// folder's name holds: quotes, spaces, $(...), backquotes, a newline.
#include "host/window/moment_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What `sh` makes of `line` as the arguments of a command: each word on a line of its own.
std::vector<std::string> ShellWords(const std::string& line) {
  const std::string command = "set -- " + line + "; printf '%s\\0' \"$@\"";
  std::FILE* shell = ::popen(("sh -c " + window::ShellWord(command)).c_str(), "r");
  if (shell == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, shell)) > 0;)
    output.append(buffer, read);
  ::pclose(shell);
  std::vector<std::string> words;
  for (std::size_t start = 0, end = 0; (end = output.find('\0', start)) != std::string::npos;
       start = end + 1)
    words.push_back(output.substr(start, end - start));
  return words;
}

TEST(MomentLine, EveryWordReachesTheRecorderAsItWas) {
  for (const std::string folder : {"/tmp/release", "/tmp/it's here", "/tmp/$(touch gotcha)",
                                   "/tmp/`id`; rm -rf x", "/tmp/a\nb", "/tmp/'", "/tmp/''\\'"}) {
    SCOPED_TRACE(folder);
    const std::string line = window::MomentCommand(folder, "10:space,12.5:+x,12.6:-x", "20.001");
    EXPECT_EQ(ShellWords(line),
              (std::vector<std::string>{"vornask-record", "--dir", folder, "--keys",
                                        "10:space,12.5:+x,12.6:-x", "--shot", "20.001",
                                        "--shot-size", "960x720", "--until", "20.001"}));
  }
  // Without keys of any kind, no --keys.
  EXPECT_EQ(window::MomentCommand("/f", "", "1.5"),
            "vornask-record --dir '/f' --shot 1.5 --shot-size 960x720 --until 1.5");
}

}  // namespace
