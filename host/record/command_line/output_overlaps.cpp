// SPDX-License-Identifier: GPL-2.0-or-later
// The run's outputs by the files they would make, compared resolved and by inode.
#include "host/record/command_line/output_overlaps.h"

#include <sys/stat.h>

#include "pc/dos/dos_directory.h"

namespace record {
namespace {

namespace fs = std::filesystem;

struct Output {
  std::string option;   // as the user gave it: "--wav run.wav", "--shot 5"
  fs::path resolved;    // absolute, links and ".." resolved as far as the path exists
  bool folder = false;  // a dump's folder: whatever lies inside it is its
  dev_t device = 0;     // of a file already there, to catch a second name for it
  ino_t inode = 0;
};

// The path a write would reach: a link that leads nowhere yet is followed too, for writing
// through it makes the file it names.
fs::path Followed(const fs::path& path) {
  std::error_code ignored;
  fs::path followed = fs::absolute(path, ignored);
  for (int depth = 0; depth < 40 && fs::is_symlink(followed, ignored); ++depth) {
    const fs::path target = fs::read_symlink(followed, ignored);
    if (target.empty()) break;
    followed = target.is_absolute() ? target : followed.parent_path() / target;
  }
  return fs::weakly_canonical(followed, ignored);
}

Output Resolve(std::string option, const fs::path& path, bool folder = false) {
  Output output{std::move(option), {}, folder};
  std::error_code ignored;
  output.resolved = Followed(path);
  if (output.resolved.empty()) output.resolved = fs::absolute(path, ignored).lexically_normal();
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    output.device = status.st_dev;
    output.inode = status.st_ino;
  }
  return output;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end();
}

bool Overlap(const Output& a, const Output& b) {
  if (a.inode != 0 && a.device == b.device && a.inode == b.inode) return true;
  if (a.folder) return Inside(b.resolved, a.resolved);
  if (b.folder) return Inside(a.resolved, b.resolved);
  return a.resolved == b.resolved;
}

std::vector<Output> Outputs(const RecordingOptions& options) {
  std::vector<Output> outputs;
  if (!options.wav_path.empty())
    outputs.push_back(Resolve("--wav " + options.wav_path, options.wav_path));
  if (!options.log_path.empty())
    outputs.push_back(Resolve("--log " + options.log_path, options.log_path));
  if (!options.video.path.empty())
    outputs.push_back(Resolve("--video " + options.video.path.string(), options.video.path));
  if (!options.sheet.path.empty())
    outputs.push_back(Resolve("--sheet " + options.sheet.path.string(), options.sheet.path));
  const fs::path& out = options.out_directory;
  for (const host::Moment& shot : options.shots) {
    const std::string option = "--shot " + shot.label;
    outputs.push_back(Resolve(option, out / ("shot-" + shot.label + ".png")));
    if (options.shot_width > 0) {
      const std::string size =
          std::to_string(options.shot_width) + "x" + std::to_string(options.shot_height);
      outputs.push_back(Resolve(option + " --shot-size " + size,
                                out / ("shot-" + shot.label + "-" + size + ".png")));
    }
    if (options.indexed_shots)
      outputs.push_back(
          Resolve(option + " --shot-indexed", out / ("shot-" + shot.label + "-indexed.png")));
  }
  for (const host::Moment& dump : options.dumps)
    outputs.push_back(Resolve("--dump " + dump.label, out / ("dump-" + dump.label), true));
  return outputs;
}

// The program reads its NFO from its folder, found as its DOS finds it: in any letter case.
bool OnTheNfo(const Output& output, const fs::path& program_folder, const Output& nfo) {
  if (Overlap(output, nfo)) return true;
  std::error_code ignored;
  const fs::path folder = fs::weakly_canonical(fs::absolute(program_folder, ignored), ignored);
  return output.resolved.parent_path() == folder &&
         pc::DosDirectory::DosNameOf(output.resolved.filename().string()) == "VORNASK.NFO";
}

}  // namespace

std::vector<std::string> FindOverlappingOutputs(const RecordingOptions& options) {
  std::vector<std::string> errors;
  const std::vector<Output> outputs = Outputs(options);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const Output& a = outputs[i];
      const Output& b = outputs[j];
      // The same moment asked for twice is one output, not two.
      if (a.option == b.option && a.resolved == b.resolved) continue;
      if (Overlap(a, b)) {
        errors.push_back(a.option + " and " + b.option + " would write one file, " +
                         (a.folder ? b.resolved : a.resolved).string());
      }
    }
  }
  const fs::path& folder = options.profile.dos_directory;
  const auto pattern = pc::DosDirectory::PatternOf("VORNASK.NFO");
  const auto found = pc::DosDirectory(folder).Find(*pattern, pc::kAttributeArchive);
  const Output nfo =
      Resolve("the NFO", found.empty() ? folder / "VORNASK.NFO" : found.front().host_path);
  for (const Output& output : outputs) {
    if (OnTheNfo(output, folder, nfo))
      errors.push_back(output.option + " would write over the program's NFO, " +
                       nfo.resolved.string());
  }
  return errors;
}

}  // namespace record
