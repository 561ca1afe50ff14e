// SPDX-License-Identifier: GPL-2.0-or-later
// A runtime folder of the window's own where the session gives none (XDG_RUNTIME_DIR unset: ssh,
// su, containers). Without one, the sound libraries SDL loads make their own in the temporary
// directory and link it from the user's configuration (libpulse's pulse-* and
// ~/.config/pulse/<machine-id>-runtime), and nothing ever removes either.
#pragma once

#include <filesystem>
#include <string>

namespace window {

class RuntimeFolder {
 public:
  // When XDG_RUNTIME_DIR is unset or empty, makes a private folder (mode 0700) in the temporary
  // directory and sets XDG_RUNTIME_DIR to it for this process; otherwise does nothing. When it
  // cannot, error() says why and the process goes on without one.
  RuntimeFolder();
  // Removes the folder made, with whatever was put into it, and unsets the variable.
  ~RuntimeFolder();
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

  // For an exit that skips destructors (the display lost under Xlib): removes the folder of the
  // RuntimeFolder that lives now, if any.
  static void RemoveBeforeExit();

  const std::filesystem::path& path() const { return path_; }  // empty when none was made
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace window
