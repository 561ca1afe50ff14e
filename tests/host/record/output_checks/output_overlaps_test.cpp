// SPDX-License-Identifier: GPL-2.0-or-later
// The outputs' paths taken together before the run: two outputs on one file, however it is
// named, or one on the program's NFO, are refused naming both, as are an option given twice and
// an empty path; a device that takes nothing is refused before any machine time runs. Nothing
// is written in any case.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/host/record/test_scratch.h"
#include "tests/host/record/tool_run.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

struct RefusalCase {
  std::vector<std::string> arguments;  // run in the case's folder, which holds the NFO
  int status;
  std::vector<std::string> messages;  // each must be in what stderr says
};

TEST(OutputSetTest, OutputsThatWouldShareAFileAndBadPathsAreRefusedBeforeTheRun) {
  TestScratch scratch;
  const fs::path folder = scratch / "run";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "Vornask.Nfo") << "the NFO";
  std::ofstream(folder / "old.wav") << "an older sound";
  fs::create_hard_link(folder / "old.wav", folder / "hard.log");
  fs::create_symlink("new.wav", folder / "link.log");  // to a file not made yet
  const std::set<std::string> before = Names(folder);
  const std::vector<RefusalCase> cases = {
      {{"--wav", "x", "--log", "x"}, 3, {"--wav x and --log x would write one file"}},
      {{"--video", "a.mkv", "--wav", "a.mkv"}, 3, {"--wav a.mkv and --video a.mkv"}},
      {{"--shot", "5", "--sheet", "record/shot-5.png"},
       3,
       {"--sheet record/shot-5.png and --shot 5"}},
      {{"--shot", "5", "--shot-indexed", "--log", "record/shot-5-indexed.png"},
       3,
       {"--log record/shot-5-indexed.png and --shot 5 --shot-indexed"}},
      {{"--dump", "2", "--wav", "record/dump-2/bda.bin"}, 3, {"and --dump 2 would write one file"}},
      {{"--wav", "new.wav", "--log", "link.log"}, 3, {"--wav new.wav and --log link.log"}},
      {{"--wav", "old.wav", "--log", "hard.log"}, 3, {"--wav old.wav and --log hard.log"}},
      {{"--wav", "sub/../new.png", "--sheet", "new.png"}, 3, {"--wav sub/../new.png and --sheet"}},
      {{"--log", "sub/../VORNASK.NFO"},
       3,
       {"--log sub/../VORNASK.NFO would write over the program's NFO"}},
      {{"--wav", "a.wav", "--wav", "b.wav"}, 2, {"--wav is given twice ('a.wav' and 'b.wav')"}},
      {{"--out", "a", "--shot", "1", "--out", "b"}, 2, {"--out is given twice"}},
      {{"--wav", ""}, 2, {"--wav needs a path, not an empty one"}},
      {{"--log", ""}, 2, {"--log needs a path"}},
      {{"--video", ""}, 2, {"--video needs a path"}},
      {{"--sheet", ""}, 2, {"--sheet needs a path"}},
      {{"--out", "", "--shot", "1"}, 2, {"--out needs a path"}},
      {{"--dir", ""}, 2, {"--dir needs a path"}},
      {{"--log", "/dev/full"}, 3, {"--log /dev/full: cannot write it (No space left on device)"}},
  };
  for (const RefusalCase& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += "'" + argument + "' ";
    SCOPED_TRACE(trace);
    std::vector<std::string> arguments = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"",
                                          folder.string(), RecorderPath().string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--until", "5"});
    const ToolRun run = RunTool(arguments, scratch.path());
    EXPECT_EQ(run.exit_status, c.status);
    for (const std::string& message : c.messages)
      EXPECT_NE(run.standard_error.find(message), std::string::npos) << run.standard_error;
    EXPECT_EQ(run.standard_output, "");  // no closing line: no machine time ran
    EXPECT_EQ(Names(folder), before);
  }
  std::ifstream nfo(folder / "Vornask.Nfo");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(nfo), {}), "the NFO");
}

// A folder mounted at a second place is one folder: new files in it are compared by the folder's
// identity and their names. The mount is made in namespaces of the test's own (for any user).
TEST(OutputSetTest, TwoNewOutputsInOneFolderByABindMountAreRefused) {
  TestScratch scratch;
  fs::create_directories(scratch / "src");
  fs::create_directories(scratch / "mnt");
  const ToolRun run =
      RunTool({"unshare", "--map-root-user", "--mount", "/bin/sh", "-c",
               "cd \"$0\" && mount --bind src mnt || exit 125; exec \"$1\" --wav src/a.wav --log "
               "mnt/a.wav --until 1",
               scratch.path().string(), RecorderPath().string()},
              scratch.path());
  if (NamespacesRefused(run))
    GTEST_SKIP() << "no user and mount namespaces here to bind a folder in: " << run.standard_error;
  EXPECT_EQ(run.exit_status, 3) << run.standard_error;
  EXPECT_NE(run.standard_error.find("--wav src/a.wav and --log mnt/a.wav would write one file"),
            std::string::npos)
      << run.standard_error;
  EXPECT_TRUE(fs::is_empty(scratch / "src"));
}

}  // namespace
}  // namespace record_test
