#include "engine/prefs/sqlite_prefs_backend.h"

#include "engine/core/log.h"
#include "engine/serial/json_utility.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Rows per multi-row upsert: the statement's fixed cost (cursor, checks, reset) is paid once for all of them.
constexpr int kRowsPerUpsert = 64;

std::string MultiRowUpsert(int rows) {
  std::string sql = "INSERT INTO prefs(key, type, value) VALUES";
  for (int r = 0; r < rows; ++r) sql += r ? ",(?,?,?)" : "(?,?,?)";
  // An update in place where the key exists: REPLACE would delete the row and insert it again.
  return sql + " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
}

int OnCommit(void* counter) {
  ++*static_cast<uint64_t*>(counter);
  return 0;  // zero lets the commit go ahead
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

const char* SqlTypeName(int t) {
  switch (t) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

// SQLite itself deletes a -wal found beside a file it takes for empty, so a file that cannot be a database
// is recognised here, before SQLite sees it, and moved aside whole.
std::string NotADatabase(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  auto size = fs::file_size(path, ec);
  if (ec) return {};
  if (size == 0) return Exists(path + "-wal") ? "an empty file beside a -wal file" : "";
  char header[16] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};  // the open that follows reports why
  size_t n = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (size < 100 || n != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
    return "not an SQLite database";
  return {};
}

std::string ColumnText(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  int n = sqlite3_column_bytes(s, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

}  // namespace

SqlitePrefsBackend::SqlitePrefsBackend(std::string path, Options options)
    : path_(std::move(path)), options_(options) {
  OpenResult r = OpenAndLoad();
  if (r == OpenResult::Damaged) {
    std::string why = lastError_;
    Close();
    r = MoveAside(why) ? OpenAndLoad() : OpenResult::Unavailable;
  }
  if (r != OpenResult::Ok) {
    Close();
    loaded_.clear();
    Log::Error("preference file '{}' cannot be used ({}); preferences will not be saved in this run", path_,
               lastError_);
  }
}

SqlitePrefsBackend::~SqlitePrefsBackend() { Close(); }

void SqlitePrefsBackend::Close() {
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &upsertMany_, &erase_, &clear_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlitePrefsBackend::Failed(int rc, const char* what) {
  lastCode_ = rc;
  const char* msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  lastError_ = fmt::format("{}: {}", what, msg ? msg : sqlite3_errstr(rc));
  return false;
}

bool SqlitePrefsBackend::IsDamageCode(int rc) const {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool SqlitePrefsBackend::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Failed(rc, sql);
}

bool SqlitePrefsBackend::Step(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) Failed(rc, "write-back");  // the message must be read before the reset
  sqlite3_reset(s);
  return ok;
}

SqlitePrefsBackend::OpenResult SqlitePrefsBackend::OpenAndLoad() {
  loaded_.clear();
  lastCode_ = 0;
  if (std::string why = NotADatabase(path_); !why.empty()) {
    lastError_ = why;
    return OpenResult::Damaged;
  }
  // Before SQLite's first use only (later it refuses, harmlessly): no memory statistics, which would take a
  // process-wide lock on every allocation.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  // One thread uses a back-end, so SQLite's own locking of every call is pure cost.
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Failed(rc, "open");
    return OpenResult::Unavailable;
  }
  auto verdict = [&] { return IsDamageCode(lastCode_) ? OpenResult::Damaged : OpenResult::Unavailable; };
  sqlite3_busy_timeout(db_, 250);

  // Nothing is written before the file is known to be ours: a file moved aside must be kept as it was.
  // A file that opens but whose schema SQLite cannot read at all (its header names an unknown file format,
  // say) is a plain error, not "corrupt": it is still no preference database, and left in place it would
  // keep every run from saving.
  auto checkVerdict = [&] { return (lastCode_ & 0xff) == SQLITE_ERROR ? OpenResult::Damaged : verdict(); };
  sqlite3_stmt* s = nullptr;
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &s, nullptr)) != SQLITE_OK) {
    Failed(rc, "integrity check");
    return checkVerdict();
  }
  rc = sqlite3_step(s);
  std::string check = rc == SQLITE_ROW ? ColumnText(s, 0) : "";
  if (rc != SQLITE_ROW) Failed(rc, "integrity check");
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) return checkVerdict();
  if (check != "ok") {
    std::replace(check.begin(), check.end(), '\n', ' ');
    lastError_ = "integrity check: " + check;
    return OpenResult::Damaged;
  }

  // A prefs table made by something else (other columns, no unique key) is not ours to write into.
  bool hasKey = false, hasType = false, hasValue = false;
  if ((rc = sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &s, nullptr)) !=
      SQLITE_OK) {
    Failed(rc, "table layout");
    return verdict();
  }
  int pkColumns = 0, columns = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string name = ColumnText(s, 0);
    int pk = sqlite3_column_int(s, 1);
    pkColumns += pk != 0;
    ++columns;
    hasKey |= name == "key" && pk == 1;
    hasType |= name == "type";
    hasValue |= name == "value";
  }
  if (rc != SQLITE_DONE) Failed(rc, "table layout");
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return verdict();
  const bool hasTable = columns > 0;
  if (hasTable && (!hasKey || !hasType || !hasValue || pkColumns != 1)) {
    lastError_ = "its prefs table is not laid out as prefs(key TEXT PRIMARY KEY, type TEXT, value)";
    return OpenResult::Damaged;
  }

  // Switching to WAL rewrites the header, so it comes only once the file has passed the checks.
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr)) != SQLITE_OK) {
    Failed(rc, "journal mode");
    return verdict();
  }
  rc = sqlite3_step(s);
  std::string mode = rc == SQLITE_ROW ? ColumnText(s, 0) : "";
  if (rc != SQLITE_ROW) Failed(rc, "journal mode");
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) return verdict();
  if (mode != "wal") Log::Warning("preference file '{}' runs in journal mode '{}': WAL is not available", path_, mode);
  if (!Exec(options_.fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")) return verdict();

  // WITHOUT ROWID keeps the rows in the key's own b-tree: one tree to update per write instead of two.
  if (!Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT, value) WITHOUT ROWID"))
    return verdict();

  if ((rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &s, nullptr)) != SQLITE_OK) {
    Failed(rc, "read");
    return verdict();
  }
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      Log::Warning("preference file '{}': a row's key is {} instead of text; ignored", path_,
                   SqlTypeName(sqlite3_column_type(s, 0)));
      continue;
    }
    std::string key = ColumnText(s, 0);
    std::string typeName = ColumnText(s, 1);
    PrefsType type;
    if (!ParsePrefsType(typeName, type)) {
      // Texts of a damaged or edited file may hold line breaks; each warning stays one line.
      Log::Warning("preference file '{}': key '{}' has unknown type '{}'; ignored", path_, JsonUtility::OneLine(key),
                   JsonUtility::OneLine(typeName));
      continue;
    }
    int vt = sqlite3_column_type(s, 2);
    bool fits = false;
    PrefsValue value;
    switch (type) {
      case PrefsType::Int:
        if (vt == SQLITE_INTEGER) {
          sqlite3_int64 v = sqlite3_column_int64(s, 2);
          fits = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
          value = static_cast<int32_t>(v);
        }
        break;
      case PrefsType::Float:
        // SQLite stores a NaN as NULL, so NULL is how a saved NaN comes back.
        fits = vt == SQLITE_FLOAT || vt == SQLITE_INTEGER || vt == SQLITE_NULL;
        value = vt == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(s, 2));
        break;
      case PrefsType::String:
        fits = vt == SQLITE_TEXT;
        value = ColumnText(s, 2);
        break;
    }
    if (!fits) {
      Log::Warning("preference file '{}': key '{}' of type '{}' holds {} value that does not fit; ignored", path_,
                   JsonUtility::OneLine(key), typeName, SqlTypeName(vt));
      continue;
    }
    loaded_.push_back({std::move(key), std::move(value)});
  }
  if (rc != SQLITE_DONE) Failed(rc, "read");
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return verdict();

  struct {
    sqlite3_stmt** out;
    const char* sql;
  } statements[] = {
      // IMMEDIATE takes the write lock at once, so a busy file fails before any change is half made.
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, nullptr},
      {&upsertMany_, nullptr},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&clear_, "DELETE FROM prefs"},
  };
  const std::string upsertOne = MultiRowUpsert(1), upsertMany = MultiRowUpsert(kRowsPerUpsert);
  for (auto& st : statements) {
    const char* sql = st.sql ? st.sql : (st.out == &upsert_ ? upsertOne : upsertMany).c_str();
    if ((rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st.out, nullptr)) != SQLITE_OK) {
      Failed(rc, sql);
      return verdict();
    }
  }
  sqlite3_commit_hook(db_, OnCommit, &commits_);
  commits_ = 0;
  return OpenResult::Ok;
}

bool SqlitePrefsBackend::MoveAside(const std::string& why) {
  std::string base = path_ + ".bad-" + Timestamp();
  for (int n = 2; Exists(base) || Exists(base + "-wal") || Exists(base + "-shm"); ++n)
    base = path_ + ".bad-" + Timestamp() + "-" + std::to_string(n);
  // The main file last: a -wal left behind beside a fresh file would be replayed into it.
  for (const char* suffix : {"-wal", "-shm", ""}) {
    std::string from = path_ + suffix;
    if (!Exists(from)) continue;
    std::error_code ec;
    fs::rename(from, base + suffix, ec);
    if (ec) {
      lastError_ = fmt::format("the damaged file ({}) cannot be moved aside to '{}': {}", why, base + suffix,
                               ec.message());
      return false;
    }
  }
  movedAside_.push_back(base);
  Log::Error("preference file '{}' is damaged or not a preference database ({}); moved aside as '{}', "
             "starting with an empty store",
             path_, why, base);
  return true;
}

std::vector<PrefsEntry> SqlitePrefsBackend::LoadAll() { return std::move(loaded_); }

PrefsWriteResult SqlitePrefsBackend::Apply(bool clearFirst, std::span<const PrefsChange> changes) {
  if (!db_) {
    if (lastError_.empty()) lastError_ = "the file is not open";
    return PrefsWriteResult::Failed;
  }
  bool ok = Step(begin_);
  bool began = ok;
  if (ok && clearFirst) ok = Step(clear_);
  // Runs of kRowsPerUpsert writes go as one statement each; deletions and the rest one by one.
  auto bindRow = [](sqlite3_stmt* s, int first, const PrefsChange& c) {
    int rc = sqlite3_bind_text(s, first, c.key.data(), static_cast<int>(c.key.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK || !c.value) return rc;
    rc = sqlite3_bind_text(s, first + 1, PrefsTypeName(TypeOf(*c.value)), -1, SQLITE_STATIC);
    if (rc != SQLITE_OK) return rc;
    switch (TypeOf(*c.value)) {
      case PrefsType::Int: return sqlite3_bind_int(s, first + 2, std::get<int32_t>(*c.value));
      case PrefsType::Float: return sqlite3_bind_double(s, first + 2, std::get<float>(*c.value));
      case PrefsType::String: {
        const std::string& t = std::get<std::string>(*c.value);
        return sqlite3_bind_text(s, first + 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      }
    }
    return SQLITE_MISUSE;
  };
  auto writesAhead = [&](size_t i) {
    if (changes.size() - i < static_cast<size_t>(kRowsPerUpsert)) return false;
    for (size_t k = i; k < i + kRowsPerUpsert; ++k)
      if (!changes[k].value) return false;
    return true;
  };
  for (size_t i = 0; ok && i < changes.size();) {
    const bool many = writesAhead(i);
    const size_t rows = many ? kRowsPerUpsert : 1;
    sqlite3_stmt* s = many ? upsertMany_ : (changes[i].value ? upsert_ : erase_);
    int rc = SQLITE_OK;
    for (size_t r = 0; rc == SQLITE_OK && r < rows; ++r) rc = bindRow(s, static_cast<int>(r * 3 + 1), changes[i + r]);
    ok = rc == SQLITE_OK ? Step(s) : Failed(rc, "write-back");
    sqlite3_clear_bindings(s);  // the bound texts belong to the store and may change after this call
    i += rows;
  }
  if (ok) ok = Step(commit_);
  if (ok) return PrefsWriteResult::Written;

  if (began && !sqlite3_get_autocommit(db_)) {
    int code = lastCode_;
    std::string error = lastError_;
    Step(rollback_);
    lastCode_ = code;
    lastError_ = error;
  }
  if (!IsDamageCode(lastCode_)) return PrefsWriteResult::Failed;
  std::string why = lastError_;
  Close();
  if (MoveAside(why) && OpenAndLoad() == OpenResult::Ok) {
    loaded_.clear();
    return PrefsWriteResult::StorageReset;
  }
  Close();
  return PrefsWriteResult::Failed;
}

std::unique_ptr<PrefsBackend> OpenLastingPrefsBackend(const std::string& path) {
  return std::make_unique<SqlitePrefsBackend>(path);
}

}  // namespace sk
