// An output path is checked against every file the run keeps or reads, whatever spelling names it.
#include "app/run_files.h"

#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sk {
namespace {

namespace fs = std::filesystem;

TEST(RunFiles, AnOutputMayBeNoneOfTheRunsOwnFiles) {
  test::TempFolder dir;
  fs::create_directories(dir.File("data"));
  fs::create_directories(dir.File("levels"));
  fs::create_directories(dir.File("assets/scenes"));
  test::WriteFile(dir.File("moves.txt"), "0 key Up\n");
  test::WriteFile(dir.File("levels/a.json"), "{}");
  // The link's target does not exist, so the link must be followed to a save that has still to be
  // created; a check that needs both files on disk would miss it.
  fs::create_symlink(dir.File("data/prefs.sqlite3"), dir.File("link-to-save"));
  const RunFiles files{dir.File("data"), dir.File("moves.txt"), dir.File("levels"), dir.File("assets")};
  // In the data and levels folders only some names are taken: run.jsonl and notes.txt are free
  // there, while later.json counts as a level although no such file exists. In the assets folder
  // even the new name new.jsonl is refused.
  const struct {
    std::string output;
    std::string own;  // the start of what it is; empty: free to write
  } cases[] = {
      {dir.File("run.jsonl"), ""},
      {dir.File("data/run.jsonl"), ""},
      {dir.File("levels/notes.txt"), ""},
      {dir.File("data/prefs.sqlite3"), "the save '"},
      {dir.File("data/prefs.sqlite3-wal"), "the save '"},
      {dir.File("data/sunkiss.log"), "the log '"},
      {dir.File("data/analytics.jsonl"), "the analytics log '"},
      {dir.File("data/sunkiss.lock"), "the lock file '"},
      {dir.File("levels/../data/./prefs.sqlite3"), "the save '"},
      {dir.File("link-to-save"), "the save '"},
      {dir.File("moves.txt"), "the input script '"},
      {dir.File("levels/a.json"), "a level file of the folder '"},
      {dir.File("levels/later.json"), "a level file of the folder '"},
      {dir.File("assets/scenes/Game.json"), "a file of the assets folder '"},
      {dir.File("assets/new.jsonl"), "a file of the assets folder '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string own = OwnFileAt(c.output, files);
    // rfind with start 0 can match only at the beginning, so a result of 0 means the text starts
    // with the expected words; the rest is not compared.
    if (c.own.empty()) EXPECT_EQ(own, "");
    else EXPECT_EQ(own.rfind(c.own, 0), 0u) << own;
  }
  // When the levels path names a single file, that file alone is protected and its neighbour
  // b.json is free.
  const RunFiles oneLevel{dir.File("data"), "", dir.File("levels/a.json"), ""};
  EXPECT_EQ(OwnFileAt(dir.File("levels/a.json"), oneLevel).rfind("the level file '", 0), 0u);
  EXPECT_EQ(OwnFileAt(dir.File("levels/b.json"), oneLevel), "");
}

}  // namespace
}  // namespace sk
