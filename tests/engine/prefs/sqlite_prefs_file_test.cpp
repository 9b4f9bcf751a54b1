// The preference file itself: a damaged file or one that is not a preference database is moved aside
// (never deleted) with an error line and play goes on with an empty store; an unusable location leaves a
// working in-memory store; stray rows are skipped with a warning naming the key; and every value written
// back survives the process being killed with SIGKILL right after the frame's write-back.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/sqlite_prefs_backend.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <random>

namespace sk {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Prepares files on disk, opens them through PrefsStore::OpenFile and then checks three things:
// what the store holds, what was logged and which files lie in the folder. The helpers below build
// the input; this one reads the outcome, sorted so that a moved file comes before its own -wal. A
// LogCapture has to exist before the OpenFile whose messages it should see, and a store must be
// closed, or its frame run, before its changes can be expected in the file. The kill test does its
// writing in a forked child, so that the process can die without closing anything.
std::vector<std::string> MovedAsideFiles(const TempFolder& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir.Path()))
    if (e.path().filename().string().starts_with("prefs.sqlite3.bad-")) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The ASSERT leaves only this helper, not the test that called it.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // An EXPECT rather than an ASSERT, so the message is freed and the connection closed after a
  // failure too. On success `err` stays null, which sqlite3_free accepts.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on each run and a
// failing case can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A real preference file whose pages past the first are overwritten with noise.
void MakeDatabaseWithDamagedPages(const std::string& path) {
  {
    auto store = PrefsStore::OpenFile(path);
    // No Save is needed: the store writes its pending changes when the block ends.
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'v'));
  }  // closing the last connection checkpoints the WAL into the file
  std::string bytes = ReadFile(path);
  // The values alone are 400 * 200 = 80,000 bytes, well over the 20,480 asked for here. This makes
  // sure the noise falls inside the file instead of lengthening it.
  ASSERT_GT(bytes.size(), 5u * 4096);
  std::string noise = RandomBytes(3 * 4096, 7);
  // Overwrites bytes 4096 to 16383. The header at the start stays intact, so the file still looks
  // like a database and the damage lies further in.
  bytes.replace(4096, noise.size(), noise);
  WriteFile(path, bytes);
}

TEST(PrefsFile, ADamagedFileIsMovedAsideAndPlayGoesOnWithAnEmptyStore) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool strayWal;  // a -wal beside it must go along, or it would be replayed into the new file
  };
  // The empty file counts as damaged only because of the -wal beside it; alone it is a valid empty
  // store, as the next test checks.
  const Case cases[] = {
      {"random bytes", [](const std::string& p) { WriteFile(p, RandomBytes(4096, 1)); }, false},
      {"a text file", [](const std::string& p) { WriteFile(p, "MasterVolume=1\nLevel=3\n"); }, true},
      {"an empty file beside a -wal", [](const std::string& p) { WriteFile(p, ""); }, true},
      {"a database with damaged pages", MakeDatabaseWithDamagedPages, false},
      {"a database with another prefs table",
       [](const std::string& p) { RunSql(p, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', 1)"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir.File("prefs.sqlite3");
    c.make(path);
    if (c.strayWal) WriteFile(path + "-wal", RandomBytes(100, 2));
    // Read after the input is complete and before the store opens, so it can be compared with the
    // file moved aside.
    const std::string original = ReadFile(path);

    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->Count(), 0u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    // The failure message may index the first line because the ASSERT above has made sure there is
    // one.
    EXPECT_TRUE(log.Contains("moved aside as '" + path + ".bad-", LogLevel::Error)) << log.Lines()[0].text;

    auto moved = MovedAsideFiles(dir);
    ASSERT_EQ(moved.size(), c.strayWal ? 2u : 1u);
    // The main file sorts first because its name is the beginning of the -wal's name.
    EXPECT_EQ(ReadFile(moved[0]), original) << "the damaged file is kept as it was";
    if (c.strayWal) { EXPECT_EQ(moved[1], moved[0] + "-wal"); }
    // The back-end lists only the main file, even when a -wal was moved with it.
    EXPECT_EQ(static_cast<SqlitePrefsBackend&>(store->Backend()).MovedAside(),
              std::vector<std::string>{moved[0]});

    store->SetInt("Level", 3);
    // Closing comes before the next open, so that Level is written and the second store reads it
    // from the file.
    store.reset();
    store = PrefsStore::OpenFile(path);  // the new file works, and nothing more is moved
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_EQ(MovedAsideFiles(dir).size(), moved.size());
  }
}

TEST(PrefsFile, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
  TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  WriteFile(path, "");
  // Captures both opens below, so neither may log an error.
  LogCapture log;
  auto store = PrefsStore::OpenFile(path);
  store->SetInt("a", 1);
  store.reset();
  store = PrefsStore::OpenFile(path);
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(MovedAsideFiles(dir).empty());
}

TEST(PrefsFile, AnUnusableLocationLeavesAWorkingStoreThatSaysItCannotSave) {
  TempFolder dir;
  // SQLite creates a missing file but not a missing folder, and the second path is itself a
  // folder, so neither can be opened as a database.
  const std::string paths[] = {dir.File("no such folder/prefs.sqlite3"), dir.Path().string()};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Declared outside the inner block so that it also catches what the store logs while it is
    // being destroyed.
    LogCapture log;
    {
      auto store = PrefsStore::OpenFile(path);
      EXPECT_FALSE(static_cast<SqlitePrefsBackend&>(store->Backend()).IsOpen());
      EXPECT_TRUE(log.Contains("cannot be used", LogLevel::Error));
      store->SetInt("Level", 2);
      EXPECT_EQ(store->GetInt("Level"), 2);
      // The failed save keeps its change pending, which is why closing the store reports 1 change.
      EXPECT_FALSE(store->Save());
      EXPECT_TRUE(log.Contains("cannot be written", LogLevel::Error));
    }
    EXPECT_TRUE(log.Contains("1 preference change could not be written", LogLevel::Error))
        << "closing says what could not be saved";
    EXPECT_TRUE(log.Contains("is lost", LogLevel::Error));
  }
  EXPECT_TRUE(MovedAsideFiles(dir).empty()) << "a file that cannot be opened is not a damaged one";
}

TEST(PrefsFile, RowsThatDoNotFitAreSkippedWithAWarningNamingTheKey) {
  TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  // The value column has no declared type, so SQLite stores each value as given: 'abc' stays text
  // and 2 stays an integer.
  RunSql(path,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value);"
         "INSERT INTO prefs VALUES('good', 'int', 3), ('unknown type', 'bool', 1), ('text as int', 'int', 'abc'),"
         "('too big', 'int', 5000000000), ('whole float', 'float', 2), ('nan', 'float', NULL),"
         "('blob text', 'string', X'00ff'), ('name', 'string', 'Sunny');");
  LogCapture log;
  auto store = PrefsStore::OpenFile(path);
  // Eight rows go in and four fit: good, whole float, nan and name. 5000000000 is skipped because
  // it exceeds the int32 maximum of 2147483647.
  EXPECT_EQ(store->Count(), 4u);
  EXPECT_EQ(store->GetInt("good"), 3);
  EXPECT_EQ(store->GetFloat("whole float"), 2.f);
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_EQ(store->GetString("name"), "Sunny");
  for (const char* key : {"unknown type", "text as int", "too big", "blob text"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(std::string("key '") + key + "'", LogLevel::Warning)) << key;
  }
  EXPECT_TRUE(MovedAsideFiles(dir).empty());
}

TEST(PrefsFile, EveryValueWrittenBackSurvivesKillNineRightAfterTheFrame) {
  TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  constexpr int kFrames = 20;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child gets copies of both pipe ends; each side closes the one it does not use.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes, lets frames write back, tells the parent, and waits to be killed. No gtest here.
    close(ready[0]);
    Log::SetStderr(false);
    Engine engine;
    auto store = PrefsStore::OpenFile(path);
    store->AttachTo(engine);
    for (int f = 0; f < kFrames; ++f) {
      store->SetInt("frame", f);
      store->SetInt("int" + std::to_string(f), f * 1000);
      store->SetFloat("float" + std::to_string(f), f + 0.5f);
      // The length grows with the frame: empty in frame 0, 950 times 't' in frame 19.
      store->SetString("text" + std::to_string(f), std::string(f * 50, 'a' + f));
      // int2 was written back in frame 2, so this checks that a deletion survives the kill as
      // well.
      if (f == 5) store->DeleteKey("int2");
      engine.Frame(1.0 / 60);
    }
    store->SetInt("never written back", 1);  // the frame's end never comes for this one
    // Reports whether the last value is still pending; without that, its absence after the kill
    // would prove nothing.
    char ok = store->HasPendingChanges() ? 'p' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    // The child must not leave this block: the store's destructor would write the pending value,
    // and the child would run on into the parent's checks.
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, the read below returns 0 if the child dies
  // early, instead of waiting forever.
  close(ready[1]);
  char got = 0;
  // Blocks until the child has finished its frames, so the kill cannot come too soon.
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  EXPECT_EQ(got, 'p');
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Has to be checked before the file is opened again, since closing that connection can fold the
  // WAL into the file and remove it.
  ASSERT_TRUE(fs::exists(path + "-wal")) << "killed, the process never checkpointed: the values are in the WAL";
  EXPECT_GT(fs::file_size(path + "-wal"), 0u);

  LogCapture log;
  auto store = PrefsStore::OpenFile(path);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(store->GetInt("frame", -1), kFrames - 1);
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    if (f == 2) EXPECT_FALSE(store->HasKey("int2"));
    else EXPECT_EQ(store->GetInt("int" + std::to_string(f), -1), f * 1000);
    EXPECT_EQ(store->GetFloat("float" + std::to_string(f), -1.f), f + 0.5f);
    EXPECT_EQ(store->GetString("text" + std::to_string(f), "?"), std::string(f * 50, 'a' + f));
  }
  EXPECT_FALSE(store->HasKey("never written back"));
  // \"frame\" plus three keys for each of 20 frames, less the deleted int2: 1 + 60 - 1 = 60.
  EXPECT_EQ(store->Count(), 1u + 3u * kFrames - 1u);
}

TEST(PrefsFile, KeysAndValuesAreNeverReadAsSql) {
  TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  const std::string hostile = "x'); DROP TABLE prefs; --";
  {
    auto store = PrefsStore::OpenFile(path);
    store->SetString(hostile, hostile);
    store->SetString("plain", "'; DELETE FROM prefs WHERE '1'='1");
  }
  auto store = PrefsStore::OpenFile(path);
  // Both rows are still there, so neither the DROP nor the DELETE in the texts was run.
  EXPECT_EQ(store->Count(), 2u);
  EXPECT_EQ(store->GetString(hostile), hostile);
}

}  // namespace
}  // namespace sk
