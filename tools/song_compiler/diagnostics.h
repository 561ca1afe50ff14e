// SPDX-License-Identifier: GPL-2.0-or-later
// Collects the errors found in a song source, each with its file and line, so that one run
// reports every mistake instead of stopping at the first.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace song_compiler {

struct Diagnostic {
  int line = 0;  // 0 when the error concerns the whole file
  std::string message;
};

class Diagnostics {
 public:
  explicit Diagnostics(std::string file_name) : file_name_(std::move(file_name)) {}

  void Error(int line, std::string message) { errors_.push_back({line, std::move(message)}); }
  bool HasErrors() const { return !errors_.empty(); }
  const std::vector<Diagnostic>& Errors() const { return errors_; }

  // Writes "file:line: error: message", one line each.
  void Print(std::ostream& out) const;

 private:
  std::string file_name_;
  std::vector<Diagnostic> errors_;
};

}  // namespace song_compiler
