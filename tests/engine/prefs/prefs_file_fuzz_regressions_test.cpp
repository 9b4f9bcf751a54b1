// Inputs the fuzzer found in preference files, kept as cases: rows whose key or type text holds a line break
// are skipped with a warning that stays one line, and the good rows beside them are read; a file whose
// header names a file format SQLite does not know is moved aside whole, where it used to stay in place and
// keep every run from saving.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace sk {
namespace {

TEST(PrefsFileFuzzRegressions, RowsWithLineBreaksInTheirTextsWarnOnOneLine) {
  test::TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value) WITHOUT ROWID;"
      "INSERT INTO prefs VALUES ('type' || char(10) || 'break', 'in' || char(10) || 't', 1);"
      "INSERT INTO prefs VALUES ('line' || char(13, 10) || 'break', 'int', 'not a number');"
      "INSERT INTO prefs VALUES ('Money', 'int', 250);";
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_close(db);

  LogCapture log;
  auto store = PrefsStore::OpenFile(path);
  EXPECT_EQ(store->GetInt("Money"), 250);
  EXPECT_EQ(store->Count(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  for (const LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\r'), std::string::npos) << line.text;
  }
  EXPECT_TRUE(log.Contains("key 'type\\nbreak' has unknown type 'in\\nt'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("key 'line\\r\\nbreak' of type 'int'", LogLevel::Warning));
}

TEST(PrefsFileFuzzRegressions, AFileOfAnUnknownFormatIsMovedAsideAndTheRunSaves) {
  test::TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  {
    auto store = PrefsStore::OpenFile(path);
    store->SetInt("Money", 250);
    ASSERT_TRUE(store->Save());
  }
  // The fuzzer's file had schema format 100 in the header (bytes 44..47); SQLite knows 1..4.
  std::string bytes = test::ReadFile(path);
  ASSERT_GE(bytes.size(), 48u);
  bytes.replace(44, 4, std::string("\0\0\0\x64", 4));
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  test::WriteFile(path, bytes);

  {
    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_TRUE(log.Contains("moved aside", LogLevel::Error));
    EXPECT_FALSE(log.Contains("will not be saved", LogLevel::Error));
    store->SetInt("Level", 3);
    EXPECT_TRUE(store->Save()) << "the run saves again";
  }
  std::string aside;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("prefs.sqlite3.bad-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
      aside = e.path().string();
  }
  ASSERT_FALSE(aside.empty()) << "the unreadable file is kept";
  EXPECT_EQ(test::ReadFile(aside), bytes) << "kept as it was";
  EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("Level"), 3);
}

}  // namespace
}  // namespace sk
