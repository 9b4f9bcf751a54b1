// Inputs the fuzzer found in preference files, kept as cases: rows whose key or type text holds a line break
// are skipped with a warning that stays one line, and the good rows beside them are read.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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

}  // namespace
}  // namespace sk
