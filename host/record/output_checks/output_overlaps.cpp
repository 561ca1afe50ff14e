// SPDX-License-Identifier: GPL-2.0-or-later
// The run's outputs by the files they would make, each named by the identity (device and inode)
// of what exists of its path and the names below that: a second name for a file, a bind mount
// or a hard link, comes to the same.
#include "host/record/output_checks/output_overlaps.h"

#include <sys/stat.h>

#include <map>
#include <tuple>

#include "host/common/output_file.h"
#include "pc/dos/dos_directory.h"

namespace record {
namespace {

namespace fs = std::filesystem;

// A file or folder as the system finds it: the deepest part of its path that exists, by
// identity, and the names after it, which do not exist yet.
struct Place {
  dev_t device = 0;
  ino_t inode = 0;
  std::string rest;  // "" for something that exists

  bool operator<(const Place& other) const {
    return std::tie(device, inode, rest) < std::tie(other.device, other.inode, other.rest);
  }
  bool operator==(const Place& other) const = default;
};

struct Output {
  std::string option;   // as the user gave it: "--wav run.wav", "--shot 5"
  fs::path resolved;    // absolute, links and ".." resolved as far as the path exists
  bool folder = false;  // a dump's folder: whatever lies inside it is its
  // The output's place, then its folders' up to the root: an output lies inside a folder when
  // the folder's place is among these.
  std::vector<Place> places;
};

// Identities of existing paths, asked once each: thousands of shots share their folders.
class PlaceFinder {
 public:
  std::vector<Place> PlacesOf(const fs::path& resolved) {
    std::vector<Place> places;
    std::vector<std::string> names;  // below the deepest existing part, innermost first
    fs::path at = resolved;
    for (;;) {
      if (const auto* status = Status(at)) {
        std::string rest;
        for (auto name = names.rbegin(); name != names.rend(); ++name)
          rest += (rest.empty() ? "" : "/") + *name;
        // The places of the names not made yet, innermost first, then each existing folder.
        for (std::size_t kept = names.size(); kept > 0; --kept) {
          places.push_back({status->st_dev, status->st_ino, rest});
          rest = rest.substr(
              0, rest.find_last_of('/') == std::string::npos ? 0 : rest.find_last_of('/'));
        }
        for (fs::path folder = at;; folder = folder.parent_path()) {
          if (const auto* found = Status(folder))
            places.push_back({found->st_dev, found->st_ino, ""});
          if (folder == folder.parent_path()) break;
        }
        return places;
      }
      if (at == at.parent_path() || at.empty()) return places;
      names.push_back(at.filename().string());
      at = at.parent_path();
    }
  }

 private:
  const struct stat* Status(const fs::path& path) {
    auto [entry, added] = known_.try_emplace(path.string());
    if (added) entry->second.exists = stat(path.c_str(), &entry->second.status) == 0;
    return entry->second.exists ? &entry->second.status : nullptr;
  }

  struct Known {
    bool exists = false;
    struct stat status {};
  };
  std::map<std::string, Known> known_;
};

Output Resolve(PlaceFinder& finder, std::string option, const fs::path& path, bool folder = false) {
  Output output{std::move(option), {}, folder, {}};
  std::error_code ignored;
  output.resolved =
      fs::weakly_canonical(fs::absolute(host::PathWrittenThrough(path), ignored), ignored);
  if (output.resolved.empty()) output.resolved = fs::absolute(path, ignored).lexically_normal();
  output.places = finder.PlacesOf(output.resolved);
  // What the path itself opens, which a name in /proc (/dev/stdout) shows only this way.
  struct stat status {};
  if (!output.places.empty() && stat(path.c_str(), &status) == 0)
    output.places.front() = {status.st_dev, status.st_ino, ""};
  return output;
}

std::vector<Output> Outputs(const RecordingOptions& options, PlaceFinder& finder) {
  std::vector<Output> outputs;
  if (!options.wav_path.empty())
    outputs.push_back(Resolve(finder, "--wav " + options.wav_path, options.wav_path));
  if (!options.log_path.empty())
    outputs.push_back(Resolve(finder, "--log " + options.log_path, options.log_path));
  if (!options.video.path.empty())
    outputs.push_back(
        Resolve(finder, "--video " + options.video.path.string(), options.video.path));
  if (!options.sheet.path.empty())
    outputs.push_back(
        Resolve(finder, "--sheet " + options.sheet.path.string(), options.sheet.path));
  const fs::path& out = options.out_directory;
  std::map<std::string, bool> labels;  // a moment asked for twice is one output
  for (const host::Moment& shot : options.shots) {
    if (!labels.try_emplace("shot " + shot.label).second) continue;
    const std::string option = "--shot " + shot.label;
    outputs.push_back(Resolve(finder, option, out / ("shot-" + shot.label + ".png")));
    if (options.shot_width > 0) {
      const std::string size =
          std::to_string(options.shot_width) + "x" + std::to_string(options.shot_height);
      outputs.push_back(Resolve(finder, option + " --shot-size " + size,
                                out / ("shot-" + shot.label + "-" + size + ".png")));
    }
    if (options.indexed_shots)
      outputs.push_back(Resolve(finder, option + " --shot-indexed",
                                out / ("shot-" + shot.label + "-indexed.png")));
  }
  for (const host::Moment& dump : options.dumps) {
    if (!labels.try_emplace("dump " + dump.label).second) continue;
    outputs.push_back(Resolve(finder, "--dump " + dump.label, out / ("dump-" + dump.label), true));
  }
  return outputs;
}

void Report(const Output& first, const Output& second, std::vector<std::string>* errors) {
  errors->push_back(first.option + " and " + second.option + " would write one file, " +
                    (first.folder ? second.resolved : first.resolved).string());
}

}  // namespace

std::vector<std::string> FindOverlappingOutputs(const RecordingOptions& options) {
  std::vector<std::string> errors;
  PlaceFinder finder;
  const std::vector<Output> outputs = Outputs(options, finder);
  // Each output by its place, and the dumps' folders by theirs: one pass, not every pair.
  std::map<Place, std::size_t> files;
  std::map<Place, std::size_t> folders;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].places.empty()) continue;
    const auto [file, added] = files.try_emplace(outputs[i].places.front(), i);
    if (!added) Report(outputs[file->second], outputs[i], &errors);
    if (outputs[i].folder) folders.try_emplace(outputs[i].places.front(), i);
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t at = 1; at < outputs[i].places.size(); ++at) {
      const auto folder = folders.find(outputs[i].places[at]);
      if (folder == folders.end()) continue;
      const std::size_t j = folder->second;
      if (j < i) {
        Report(outputs[j], outputs[i], &errors);
      } else {
        Report(outputs[i], outputs[j], &errors);
      }
      break;
    }
  }
  // The program reads its NFO from its folder, found as its DOS finds it: in any letter case.
  const fs::path& folder = options.profile.dos_directory;
  const auto pattern = pc::DosDirectory::PatternOf("VORNASK.NFO");
  const auto found = pc::DosDirectory(folder).Find(*pattern, pc::kAttributeArchive);
  const Output nfo =
      Resolve(finder, "the NFO", found.empty() ? folder / "VORNASK.NFO" : found.front().host_path);
  const std::vector<Place> program_folder = finder.PlacesOf(fs::absolute(folder));
  for (const Output& output : outputs) {
    const bool on_nfo = !nfo.places.empty() && !output.places.empty() &&
                        output.places.front() == nfo.places.front();
    const bool named_as_nfo =
        output.places.size() > 1 && !program_folder.empty() &&
        output.places[1] == program_folder.front() &&
        pc::DosDirectory::DosNameOf(output.resolved.filename().string()) == "VORNASK.NFO";
    if (on_nfo || named_as_nfo)
      errors.push_back(output.option + " would write over the program's NFO, " +
                       nfo.resolved.string());
  }
  return errors;
}

std::vector<std::string> OutputsOnFileOf(int descriptor, const RecordingOptions& options) {
  std::vector<std::string> options_there;
  struct stat standard {};
  // A terminal or /dev/null takes both without harm; a file, a pipe or a socket would mix them.
  if (fstat(descriptor, &standard) != 0 || S_ISCHR(standard.st_mode)) return options_there;
  PlaceFinder finder;
  for (const Output& output : Outputs(options, finder)) {
    if (!output.places.empty() &&
        output.places.front() == Place{standard.st_dev, standard.st_ino, ""})
      options_there.push_back(output.option);
  }
  return options_there;
}

}  // namespace record
