// SPDX-License-Identifier: GPL-2.0-or-later
// What a recorder run is asked to do: the machine, its keys, and every output with its moments,
// as the command line gives them to the run and to the checks made before it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/moments.h"
#include "host/record/contact_sheet/contact_sheet.h"
#include "host/record/video/video_options.h"
#include "pc/core/profile.h"
#include "pc/core/time.h"

namespace record {

struct RecordingOptions {
  pc::MachineProfile profile;
  std::vector<host::ScriptedKey> keys;
  std::vector<host::Moment> shots;
  std::vector<host::Moment> dumps;
  bool indexed_shots = false;
  // With each shot, the picture as the window shows it at this size (0: none).
  int shot_width = 0;
  int shot_height = 0;
  std::string wav_path;
  std::string log_path;
  VideoOptions video;
  SheetOptions sheet;
  std::filesystem::path out_directory = "record";
  pc::Picoseconds until_ps = pc::kPicosecondsPerSecond * 600;
  bool until_given = false;
};

}  // namespace record
