// SPDX-License-Identifier: GPL-2.0-or-later
// Places a video is made in: a private scratch folder, and an output file that appears under its
// final name only once it is complete.
#pragma once

#include <filesystem>
#include <string>

namespace record {

// A fresh folder under TMPDIR (or /tmp) that only this user can enter; removed with all it holds
// when the object goes.
class PrivateTempFolder {
 public:
  PrivateTempFolder() = default;
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  bool Create(std::string* error);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file written under a fresh name beside its final one (same folder, so that the rename is
// atomic and a file already there is untouched until the new one is whole). Removed unless
// committed. A final name that is a link stands for the file it leads to.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool Create(const std::filesystem::path& final_path, std::string* error);
  const std::filesystem::path& staging_path() const { return staging_path_; }
  // Renames the staged file onto the final name, with the permissions a new file would get.
  bool Commit(std::string* error);

 private:
  std::filesystem::path final_path_;
  std::filesystem::path staging_path_;
};

}  // namespace record
