// SPDX-License-Identifier: GPL-2.0-or-later
// song_compiler: turns the song's text source into an HSC-Tracker module at build time.
// Usage: song_compiler SOURCE --module FILE.hsc --header FILE.h --source FILE.cpp
//                      --header-include NAME --symbol NAME
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "tools/song_compiler/diagnostics.h"
#include "tools/song_compiler/module_layout.h"
#include "tools/song_compiler/output_files.h"
#include "tools/song_compiler/song_checks.h"
#include "tools/song_compiler/song_parser.h"

namespace {

// Carries one song from the command line to the written files: it reads the options, loads the
// whole source into memory, parses it, checks it, lays it out and writes the outputs. Each stage
// runs only if the one before it succeeded. The exit status is 2 for a wrong command line, 1 for
// any later error and 0 on success.
constexpr const char* Usage =
    "usage: song_compiler SOURCE --module FILE.hsc --header FILE.h --source FILE.cpp "
    "--header-include NAME --symbol NAME\n";

// Options and the source may come in any order, but all of them are required. An empty string
// stands for "not given yet", both in the map and in song_source.
bool ReadOptions(int argc, char** argv, std::string& song_source,
                 song_compiler::OutputFiles& files) {
  std::map<std::string, std::string> options = {{"--module", ""},
                                                {"--header", ""},
                                                {"--source", ""},
                                                {"--header-include", ""},
                                                {"--symbol", ""}};
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (const auto option = options.find(argument); option != options.end()) {
      // Refuses an option with no word after it, and one given twice, whose value is already
      // filled in.
      if (index + 1 == argc || !option->second.empty()) return false;
      option->second = argv[++index];
    } else if (song_source.empty() && !argument.starts_with("--")) {
      song_source = argument;
    } else {
      return false;
    }
  }
  for (const auto& [name, value] : options) {
    if (value.empty()) return false;
  }
  // The values follow the member order of OutputFiles. Only the source's file name is passed on,
  // so the directory it was given with stays out of the generated files.
  files = {options["--module"], options["--header"],
           options["--source"], options["--header-include"],
           options["--symbol"], std::filesystem::path(song_source).filename().string()};
  return !song_source.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::string song_source;
  song_compiler::OutputFiles files;
  if (!ReadOptions(argc, argv, song_source, files)) {
    std::cerr << Usage;
    return 2;
  }
  std::ifstream in(song_source, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open has already set the stream's failure state. An empty file gets past this test,
  // since copying no characters marks only text as failed.
  if (!in) {
    std::cerr << song_source << ": error: cannot read the file\n";
    return 1;
  }
  song_compiler::Diagnostics diagnostics(song_source);
  const song_compiler::Song song = song_compiler::ParseSong(text.str(), diagnostics);
  // The cross-checks are skipped after a parse error, so they do not add complaints about a song
  // that was only partly read.
  if (!diagnostics.HasErrors()) song_compiler::CheckSong(song, diagnostics);
  if (diagnostics.HasErrors()) {
    diagnostics.Print(std::cerr);
    return 1;
  }
  if (const std::string error = WriteOutputFiles(BuildModule(song), files); !error.empty()) {
    std::cerr << "song_compiler: error: " << error << '\n';
    return 1;
  }
  return 0;
}
