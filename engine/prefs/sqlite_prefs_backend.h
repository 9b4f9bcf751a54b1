// The preference file: an SQLite database with one table, prefs(key TEXT PRIMARY KEY, type TEXT, value), in
// WAL mode. Keys and values are always bound as parameters. A file that is damaged or is not a preference
// database is never deleted: it is moved aside (with its -wal and -shm) as <file>.bad-<timestamp>, an error
// line says so, and the back-end starts again from an empty file.
//
// Durability: synchronous=NORMAL. In WAL mode a commit has written its frames to the WAL with write(2)
// before it returns, so they sit in the kernel's page cache and survive the process being killed (kill -9)
// at any moment after the commit. What NORMAL gives up is the fsync at each commit: a power cut or a kernel
// crash may lose the last commits, never the file's consistency. FULL (Options::fullSync) adds that fsync,
// which costs milliseconds per frame with changes on ordinary storage.
#pragma once

#include "engine/prefs/prefs_backend.h"

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class SqlitePrefsBackend : public PrefsBackend {
 public:
  struct Options {
    bool fullSync = false;
  };

  explicit SqlitePrefsBackend(std::string path) : SqlitePrefsBackend(std::move(path), Options{}) {}
  SqlitePrefsBackend(std::string path, Options options);
  ~SqlitePrefsBackend() override;
  SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
  SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

  std::vector<PrefsEntry> LoadAll() override;
  PrefsWriteResult Apply(bool clearFirst, std::span<const PrefsChange> changes) override;
  std::string Describe() const override { return "file '" + path_ + "'"; }
  std::string LastError() const override { return lastError_; }

  // False when the file could not be opened at all (no folder, no permission): values then last only as
  // long as the run, and every write-back reports failure.
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Where damaged files were moved during this back-end's life, oldest first.
  const std::vector<std::string>& MovedAside() const { return movedAside_; }
  // Transactions committed on the file since it was opened, counted by SQLite's commit hook.
  uint64_t CommitCount() const { return commits_; }

 private:
  enum class OpenResult { Ok, Damaged, Unavailable };

  OpenResult OpenAndLoad();
  bool MoveAside(const std::string& why);
  void Close();
  bool Exec(const char* sql);
  bool Step(sqlite3_stmt* s);
  bool Failed(int rc, const char* what);
  bool IsDamageCode(int rc) const;

  std::string path_;
  Options options_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* upsertMany_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  std::vector<PrefsEntry> loaded_;
  std::vector<std::string> movedAside_;
  std::string lastError_;
  int lastCode_ = 0;
  uint64_t commits_ = 0;
};

}  // namespace sk
