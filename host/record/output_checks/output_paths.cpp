// SPDX-License-Identifier: GPL-2.0-or-later
// stat and faccessat on each output's path and folder; the names of shots and dumps as the run
// would make them.
#include "host/record/output_checks/output_paths.h"

#include <fcntl.h>
#include <sys/statvfs.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/common/output_file.h"
#include "host/record/contact_sheet/contact_sheet.h"
#include "host/record/dump/machine_dump.h"
#include "host/record/output_checks/output_overlaps.h"
#include "host/record/video/video_format.h"
#include "host/record/video/video_space.h"

namespace record {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::size_t kLongestPath = PATH_MAX - 1;

std::string Reason() {
  return std::strerror(errno);
}

// Whether the running user may write `path` as the system judges it (effective ids, read-only
// mounts); errno holds the reason when not.
bool MayWrite(const fs::path& path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// Whether files can be made or renamed in `folder`; a message naming `what` when not.
bool CheckFolder(const std::string& what, const fs::path& folder,
                 std::vector<std::string>* errors) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) {
    errors->push_back(what + ": no folder " + folder.string() + " (" + Reason() + ")");
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    errors->push_back(what + ": " + folder.string() + " is not a folder");
    return false;
  }
  if (!MayWrite(folder, W_OK | X_OK)) {
    errors->push_back(what + ": cannot write in " + folder.string() + " (" + Reason() + ")");
    return false;
  }
  return true;
}

// In a sticky folder (/tmp) only the file's owner, the folder's or root may rename onto a file.
bool CheckReplaceable(const std::string& what, const fs::path& folder,
                      const struct stat& file_status, std::vector<std::string>* errors) {
  struct stat folder_status {};
  if (stat(folder.c_str(), &folder_status) != 0 || !(folder_status.st_mode & S_ISVTX)) return true;
  const uid_t user = geteuid();
  if (user == 0 || user == file_status.st_uid || user == folder_status.st_uid) return true;
  errors->push_back(what + ": cannot replace it, another user's file in the sticky folder " +
                    folder.string() + " (" + std::strerror(EPERM) + ")");
  return false;
}

// A filesystem without a free block takes no output; one with a little is found out by the
// writes, which stop the run.
bool CheckSpace(const std::string& what, const fs::path& place, std::vector<std::string>* errors) {
  struct statvfs space {};
  if (statvfs(place.c_str(), &space) != 0) return true;
  const auto free_blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
  if (space.f_blocks > 0 && free_blocks == 0) {
    errors->push_back(what + ": no space left in " + place.string());
    return false;
  }
  return true;
}

// A device that takes nothing (a full one) refuses even an empty write. A FIFO is left alone:
// opening it would wait for its reader.
bool CheckDevice(const std::string& what, const fs::path& path, std::vector<std::string>* errors) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    errors->push_back(what + ": cannot open it (" + Reason() + ")");
    return false;
  }
  const bool taken = write(fd, "", 0) == 0;
  if (!taken) errors->push_back(what + ": cannot write it (" + Reason() + ")");
  close(fd);
  return taken;
}

bool CheckName(const std::string& what, const fs::path& path, std::vector<std::string>* errors) {
  if (path.filename().string().size() > kLongestName) {
    errors->push_back(what + ": the name " + path.filename().string() + " is longer than " +
                      std::to_string(kLongestName) + " bytes");
    return false;
  }
  if (path.string().size() > kLongestPath) {
    errors->push_back(what + ": the path is longer than " + std::to_string(kLongestPath) +
                      " bytes");
    return false;
  }
  return true;
}

// A file the run writes in place (`replaced` false) or makes beside and renames onto its name.
// One rule for every kind: a link is written through, and a file that exists is written only
// when its own permission allows (a read-only file is kept). What the path is comes first; then
// what the system asks of that write: an existing file written in place needs only its own
// permission, a new or replaced one its folder's as well.
void CheckFile(const std::string& option, const fs::path& path, bool regular_only, bool replaced,
               std::vector<std::string>* errors) {
  if (path.empty()) return;
  const std::string what = option + " " + path.string();
  if (!CheckName(what, path, errors)) return;
  const fs::path target = host::PathWrittenThrough(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const int missing = errno;
    if (!CheckFolder(what, folder, errors)) return;
    if (missing != ENOENT) {
      errors->push_back(what + ": cannot reach it (" + std::strerror(missing) + ")");
      return;
    }
    CheckSpace(what, folder, errors);  // a new file
    return;
  }
  if (S_ISDIR(status.st_mode) || (regular_only && !S_ISREG(status.st_mode))) {
    errors->push_back(what + ": not a regular file");
    return;
  }
  if (!MayWrite(path, W_OK)) {
    errors->push_back(what + ": cannot write it (" + Reason() + ")");
    return;
  }
  if (replaced) {
    if (CheckFolder(what, folder, errors) && CheckReplaceable(what, folder, status, errors))
      CheckSpace(what, folder, errors);
  } else if (S_ISCHR(status.st_mode)) {
    CheckDevice(what, path, errors);
  } else if (S_ISREG(status.st_mode)) {
    CheckSpace(what, path, errors);  // the filesystem the file is on, wherever its name points
  }
}

// A shot or a dump's file that is already there is written in place, as the run comes to it:
// one that cannot be is found now, not an hour into the run.
bool CheckExistingFile(const std::string& what, const fs::path& path,
                       std::vector<std::string>* errors) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return true;
  if (!S_ISREG(status.st_mode)) {
    errors->push_back(what + ": " + path.string() + " is not a regular file");
    return false;
  }
  if (!MayWrite(path, W_OK)) {
    errors->push_back(what + ": cannot write " + path.string() + " (" + Reason() + ")");
    return false;
  }
  return true;
}

bool CheckExistingDump(const std::string& what, const fs::path& folder,
                       std::vector<std::string>* errors) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return true;  // the run makes it
  if (!CheckFolder(what, folder, errors)) return false;
  for (const char* name : kMachineDumpFiles) {
    if (!CheckExistingFile(what, folder / name, errors)) return false;
  }
  return true;
}

void CheckOutFolder(const RecordingOptions& options, std::vector<std::string>* errors) {
  if (options.shots.empty() && options.dumps.empty()) return;
  const fs::path& out = options.out_directory;
  const std::string what = "--out " + out.string();
  if (!CheckName(what, out, errors)) return;
  // The run makes the folder when it is missing: what exists of it must take that.
  fs::path existing = out;
  std::error_code ignored;
  while (!existing.empty() && !fs::exists(existing, ignored)) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  if (!CheckFolder(what, existing, errors) || !CheckSpace(what, existing, errors)) return;
  // The longest names the run makes there.
  std::string size;
  if (options.shot_width > 0)
    size = "-" + std::to_string(options.shot_width) + "x" + std::to_string(options.shot_height);
  std::vector<std::string> shot_kinds = {""};  // the endings of the files of one shot
  if (!size.empty()) shot_kinds.push_back(size);
  if (options.indexed_shots) shot_kinds.push_back("-indexed");
  for (const host::Moment& shot : options.shots) {
    const std::string what_shot = "--shot " + shot.label;
    const std::string suffix =
        options.indexed_shots && size.size() < std::strlen("-indexed") ? "-indexed" : size;
    if (!CheckName(what_shot, out / ("shot-" + shot.label + suffix + ".png"), errors)) return;
    for (const std::string& kind : shot_kinds) {
      if (!CheckExistingFile(what_shot, out / ("shot-" + shot.label + kind + ".png"), errors))
        return;
    }
  }
  for (const host::Moment& dump : options.dumps) {
    const std::string what_dump = "--dump " + dump.label;
    const fs::path folder = out / ("dump-" + dump.label);
    if (!CheckName(what_dump, folder / "window.bin", errors) ||
        !CheckExistingDump(what_dump, folder, errors))
      return;
  }
}

void CheckMoments(const std::string& option, const std::vector<host::Moment>& moments,
                  const RecordingOptions& options, std::vector<std::string>* errors) {
  for (const host::Moment& moment : moments) {
    if (moment.kind == host::Moment::Kind::kTime && moment.time_ps > options.until_ps) {
      char limit[32];
      std::snprintf(limit, sizeof limit, "%.12g", pc::ToSeconds(options.until_ps));
      errors->push_back(option + " " + moment.label + ": after the run's limit of " + limit +
                        " s (set --until)");
    }
  }
}

fs::path ScratchParent() {
  const char* scratch = std::getenv("TMPDIR");
  return scratch && *scratch ? scratch : "/tmp";
}

// Whether each disk has room for the bound of what lands on it: the scratch files and the
// final file, both on one disk when TMPDIR is there too.
void CheckRoom(const std::string& what, const std::string& need_text,
               const std::vector<std::pair<fs::path, std::uint64_t>>& places,
               std::vector<std::string>* errors) {
  std::map<dev_t, std::uint64_t> need_by_disk;
  for (const auto& [place, bytes] : places) {
    struct stat status {};
    if (stat(place.c_str(), &status) != 0) continue;
    std::uint64_t& need = need_by_disk[status.st_dev];
    need = bytes > UINT64_MAX - need ? UINT64_MAX : need + bytes;
  }
  for (const auto& [place, bytes] : places) {
    struct stat status {};
    const auto free = FreeBytes(place);
    if (stat(place.c_str(), &status) != 0 || !free) continue;
    const std::uint64_t need = need_by_disk[status.st_dev];
    if (*free < need) {
      errors->push_back(what + ": " + need_text + ": " + Megabytes(need) + " in " + place.string() +
                        ", which has " + Megabytes(*free) +
                        " free (set a shorter --until, or make room)");
      return;
    }
  }
}

// With --until, a whole run's video and sheet are known to fit, by their bounds, before it.
void CheckVideoAndSheetRoom(const RecordingOptions& options, std::vector<std::string>* errors) {
  if (!options.until_given) return;  // a run that keys end: watched as it goes instead
  char seconds_text[32];
  const double seconds = pc::ToSeconds(options.until_ps);
  std::snprintf(seconds_text, sizeof seconds_text, "%.12g", seconds);
  if (!options.video.path.empty()) {
    const auto container = ContainerForPath(options.video.path);
    PictureCoding coding;
    coding.frames_per_second = options.video.frames_per_second;
    coding.lossless = options.video.lossless;
    const std::uint64_t bound =
        VideoBytesBound(container.value_or(VideoContainer::kMatroska), coding, options.video.width,
                        options.video.height, seconds);
    const fs::path target = host::PathWrittenThrough(options.video.path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    CheckRoom("--video " + options.video.path.string(),
              std::string("a run of up to ") + seconds_text + " s may need up to " +
                  Megabytes(bound) + " for its video (the recorder's bound at " +
                  std::to_string(options.video.width) + "x" + std::to_string(options.video.height) +
                  ") in TMPDIR and again beside it",
              {{ScratchParent(), bound}, {folder, bound}}, errors);
  }
  if (!options.sheet.path.empty()) {
    const std::uint64_t thumbnails =
        static_cast<std::uint64_t>(options.until_ps / options.sheet.every_ps) + 1;
    const std::uint64_t bound = SheetBytesBound(thumbnails);
    const fs::path target = host::PathWrittenThrough(options.sheet.path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    CheckRoom("--sheet " + options.sheet.path.string(),
              "a sheet of " + std::to_string(thumbnails) + " thumbnails may need up to " +
                  Megabytes(bound),
              {{folder, bound}}, errors);
  }
}

}  // namespace

std::vector<std::string> CheckOutputPaths(const RecordingOptions& options) {
  std::vector<std::string> errors = FindOverlappingOutputs(options);
  // The closing line moves out of standard output's way (main); warnings and errors have
  // nowhere else to go.
  for (const std::string& output : OutputsOnFileOf(STDERR_FILENO, options))
    errors.push_back(output +
                     " is the file behind standard error, where the recorder's messages go "
                     "(send them elsewhere: 2>FILE)");
  CheckFile("--wav", options.wav_path, true, false, &errors);
  CheckFile("--log", options.log_path, false, false, &errors);
  CheckFile("--video", options.video.path, true, true, &errors);
  CheckFile("--sheet", options.sheet.path, true, true, &errors);
  if (!options.video.path.empty()) {
    // The video is made in a scratch folder first.
    CheckSpace("--video (its scratch folder, TMPDIR)", ScratchParent(), &errors);
  }
  if (errors.empty()) CheckVideoAndSheetRoom(options, &errors);
  CheckOutFolder(options, &errors);
  CheckMoments("--shot", options.shots, options, &errors);
  CheckMoments("--dump", options.dumps, options, &errors);
  return errors;
}

}  // namespace record
