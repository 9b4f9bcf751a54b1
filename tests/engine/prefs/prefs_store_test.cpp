// The preference store over both back-ends: values round-trip per type, reads fall back to the default on
// absence and on a type mismatch, changes reach the back-end in one transaction per frame and survive a
// reopen, failed write-backs keep their changes, and the static accessor never dangles.
#include "engine/prefs/prefs_store.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/memory_prefs_backend.h"
#include "engine/prefs/sqlite_prefs_backend.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace sk {
namespace {

using test::TempFolder;

// Checks a PrefsStore by driving its public calls and then looking at what its back-end holds. The
// parameterised tests take a Backing value and run once per back-end; StoreMaker hides the
// difference by opening stores, carrying the stored copy from one to the next and reading commit
// counts and entries. A test has to open a store before it asks for either, and it hands its store
// over to Reopen, since the old store must be gone before the next one opens. The plain tests at
// the end need no such pair: they make the memory back-end fail on purpose, or destroy stores and
// engines in different orders.
enum class Backing { Memory, Sqlite };

// Opens stores over one stored copy, so a test can close a store and open the next one over what it saved.
class StoreMaker {
 public:
  explicit StoreMaker(Backing b) : backing_(b) {}

  std::unique_ptr<PrefsStore> Open() {
    if (backing_ == Backing::Sqlite) return PrefsStore::OpenFile(Path());
    auto backend = std::make_unique<MemoryPrefsBackend>(saved_);
    // Taken before the move hands the back-end to the store. The pointer owns nothing, is valid
    // only while that store lives, and is replaced by the next Open.
    memory_ = backend.get();
    return std::make_unique<PrefsStore>(std::move(backend));
  }
  // Closes the store (which writes back what is pending) and opens a new one over the same stored copy.
  std::unique_ptr<PrefsStore> Reopen(std::unique_ptr<PrefsStore> store) {
    if (backing_ == Backing::Memory) {
      // The memory back-end dies with its store, so its entries have to be copied out first.
      // Saving explicitly puts pending changes among them; the write-back on closing would come
      // too late for the copy.
      store->Save();
      // Without this, a key deleted since the last reopen would return from the older copy, and
      // surviving keys would be listed twice.
      saved_.clear();
      for (const auto& [k, v] : memory_->Stored()) saved_.push_back({k, v});
    }
    // The old store goes before the new one opens, so what it writes on closing is already in the
    // file when the new one reads it.
    store.reset();
    return Open();
  }
  // Transactions the back-end has committed.
  uint64_t Commits(PrefsStore& s) const {
    // Both casts are unchecked: the store passed in must come from this maker, or the back-end's
    // real type may not match backing_.
    if (backing_ == Backing::Memory) return static_cast<MemoryPrefsBackend&>(s.Backend()).Transactions();
    return static_cast<SqlitePrefsBackend&>(s.Backend()).CommitCount();
  }
  // Entries in the stored copy, read beside the store (a second connection for the file).
  int64_t StoredCount(PrefsStore& s) const {
    // The memory case ignores `s` and reads the back-end of the store opened last.
    if (backing_ == Backing::Memory) return static_cast<int64_t>(memory_->Stored().size());
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened or the query fails, so a failure is not mistaken for
    // an empty table where a test expects 0.
    int64_t n = -1;
    if (sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
      // Finalized before the close, because sqlite3_close refuses a connection that still has
      // statements. A null statement, left by a failed prepare, is accepted.
      sqlite3_finalize(st);
    }
    // Also needed after a failed open, since SQLite usually hands out a connection object even
    // then.
    sqlite3_close(db);
    return n;
  }
  std::string Path() const { return dir_.File("prefs.sqlite3"); }

 private:
  Backing backing_;
  // The tests declare the maker before the store, so the store is destroyed first and can still
  // write its file while this folder object exists.
  TempFolder dir_;
  // Carries the memory back-end's entries from one store to the next; stays empty for SQLite.
  std::vector<PrefsEntry> saved_;
  // Null until the first Open, and for SQLite throughout.
  MemoryPrefsBackend* memory_ = nullptr;
};

class PrefsStoreOver : public testing::TestWithParam<Backing> {};

// The lambda makes the test names end in /Memory or /Sqlite instead of /0 or /1. The names must be
// unique and made of characters gtest allows.
INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreOver, testing::Values(Backing::Memory, Backing::Sqlite),
                         [](const auto& info) { return info.param == Backing::Memory ? "Memory" : "Sqlite"; });

// Picks the setter from the value's own type, so a table of mixed values can be written in one
// loop.
void Put(PrefsStore& s, const std::string& key, const PrefsValue& v) {
  switch (TypeOf(v)) {
    case PrefsType::Int: s.SetInt(key, std::get<int32_t>(v)); break;
    case PrefsType::Float: s.SetFloat(key, std::get<float>(v)); break;
    case PrefsType::String: s.SetString(key, std::get<std::string>(v)); break;
  }
}

// An ASSERT here leaves only this function, so the calling loop goes on to the next key. The
// defaults passed to the getters (-7, -7.f, \"default\") occur in none of the callers' cases, so a
// read that wrongly falls back shows as a mismatch.
void ExpectHolds(const PrefsStore& s, const std::string& key, const PrefsValue& v, const char* when) {
  SCOPED_TRACE(std::string(when) + ", key '" + key + "'");
  ASSERT_TRUE(s.HasKey(key));
  ASSERT_EQ(s.TypeOf(key), TypeOf(v));
  switch (TypeOf(v)) {
    case PrefsType::Int: EXPECT_EQ(s.GetInt(key, -7), std::get<int32_t>(v)); break;
    case PrefsType::Float: {
      float want = std::get<float>(v), got = s.GetFloat(key, -7.f);
      // A NaN is unequal to itself, so EXPECT_EQ would fail even on a correct round trip.
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got));
      else EXPECT_EQ(got, want);
      break;
    }
    case PrefsType::String: EXPECT_EQ(s.GetString(key, "default"), std::get<std::string>(v)); break;
  }
}

TEST_P(PrefsStoreOver, EveryTypeRoundTripsThroughAReopen) {
  struct Case {
    std::string key;
    PrefsValue value;
  };
  // Picks values at the edges: both int limits, the smallest subnormal float, which rounding to
  // zero would lose, and empty keys and texts. Strings with a nul inside are built with an
  // explicit length (3 + 1 + 8 = 12 for the key), because the plain constructor would stop at the
  // nul. Keys must be distinct, since the count after reopening is compared with the number of
  // cases.
  const std::vector<Case> cases = {
      {"Level", int32_t{4}},
      {"lowest", std::numeric_limits<int32_t>::min()},
      {"highest", std::numeric_limits<int32_t>::max()},
      {"MasterVolume", 0.25f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"infinite", -std::numeric_limits<float>::infinity()},
      {"not a number", std::numeric_limits<float>::quiet_NaN()},  // SQLite keeps a NaN as NULL
      {"name", std::string("Sunny")},
      {"empty text", std::string()},
      {"unicode", std::string("sonne \u2600 pl\u00e4ge")},
      {"text with a nul", std::string("a\0b", 3)},
      {"'); DROP TABLE prefs; --", std::string("it's \"quoted\"; DELETE FROM prefs")},
      {"", int32_t{7}},
      {std::string("key\0with nul", 12), int32_t{8}},
  };
  StoreMaker maker(GetParam());
  auto store = maker.Open();
  for (const Case& c : cases) Put(*store, c.key, c.value);
  // Checking before the save as well tells a fault in the store's memory from one in writing or
  // loading.
  for (const Case& c : cases) ExpectHolds(*store, c.key, c.value, "before saving");
  EXPECT_TRUE(store->Save());
  store = maker.Reopen(std::move(store));
  EXPECT_EQ(store->Count(), cases.size());
  for (const Case& c : cases) ExpectHolds(*store, c.key, c.value, "after reopening");
}

TEST_P(PrefsStoreOver, ReadsGiveTheDefaultWhenAbsentOrOfAnotherType) {
  StoreMaker maker(GetParam());
  auto store = maker.Open();
  store->SetInt("i", 5);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "text");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // No conversion between types is expected: \"i\" holds 5, yet reading it as a float gives the
  // default -1, not 5.
  const Case cases[] = {
      {"i", 5, -1.f, "dflt"},
      {"f", -1, 2.5f, "dflt"},
      {"s", -1, -1.f, "text"},
      {"missing", -1, -1.f, "dflt"},
  };
  // The first pass reads the values just set, the second those loaded from the stored copy. Each
  // pass ends with a reopen, so the checks after the loop run on a third store.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (pass ? " after reopening" : ""));
      EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
      EXPECT_EQ(store->GetFloat(c.key, -1.f), c.asFloat);
      EXPECT_EQ(store->GetString(c.key, "dflt"), c.asString);
    }
    store = maker.Reopen(std::move(store));
  }
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetFloat("missing"), 0.f);
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_FALSE(store->HasKey("missing"));
  EXPECT_FALSE(store->HasPendingChanges()) << "reading must write nothing";

  // A write of another type replaces the value and its type, also in the stored copy.
  store->SetString("i", "now text");
  // The int 5 is gone at once, before any write-back, so the default comes back.
  EXPECT_EQ(store->GetInt("i", -1), -1);
  store = maker.Reopen(std::move(store));
  EXPECT_EQ(store->TypeOf("i"), PrefsType::String);
  EXPECT_EQ(store->GetString("i"), "now text");
}

TEST_P(PrefsStoreOver, DeletionsReachTheStoredCopy) {
  StoreMaker maker(GetParam());
  auto store = maker.Open();
  for (const char* k : {"a", "b", "c", "d"}) store->SetInt(k, 1);
  store->Save();

  store->DeleteKey("b");
  store->DeleteKey("never there");
  store->SetInt("d", 2);
  store->DeleteKey("d");  // set then deleted before the write-back: deleted
  store->DeleteKey("c");
  store->SetInt("c", 3);  // deleted then set again: present
  EXPECT_FALSE(store->HasKey("b"));
  // Leaves a and c: b and d are deleted, and deleting a key that was never there changes nothing.
  EXPECT_EQ(store->Count(), 2u);
  store = maker.Reopen(std::move(store));
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("d"));
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_EQ(store->GetInt("c"), 3);

  // Everything goes, also what the file held from before; a key written after it in the same frame stays.
  store->DeleteAll();
  store->SetString("after", "kept");
  EXPECT_EQ(store->Count(), 1u);
  // The stored copy held a and c until now, so finding one key afterwards shows that the wipe
  // reached it and did not take the later write along.
  store = maker.Reopen(std::move(store));
  EXPECT_EQ(store->Count(), 1u);
  EXPECT_EQ(store->GetString("after"), "kept");
}

TEST_P(PrefsStoreOver, AnAttachedStoreWritesEachFramesChangesInOneTransaction) {
  StoreMaker maker(GetParam());
  auto store = maker.Open();
  Engine engine;
  store->AttachTo(engine);
  // Taken after opening, so a commit made while opening would not count against the frames.
  const uint64_t c0 = maker.Commits(*store);

  for (int i = 0; i < 100; ++i) store->SetInt("k" + std::to_string(i), i);
  store->SetString("name", "x");
  store->DeleteKey("k3");
  // For SQLite this also requires that the table already exists, because a failed query would give
  // -1.
  EXPECT_EQ(maker.StoredCount(*store), 0) << "nothing reaches the stored copy before the frame's end";
  engine.Frame(1.0 / 60);
  EXPECT_EQ(maker.Commits(*store), c0 + 1);
  // 100 numbered keys plus \"name\" minus k3 is 100.
  EXPECT_EQ(maker.StoredCount(*store), 100);

  engine.Frame(1.0 / 60);  // no change
  // Leaves out k3, which was deleted: setting it again would be a real change and cause a commit.
  for (int i = 0; i < 100; ++i)
    if (i != 3) store->SetInt("k" + std::to_string(i), i);
  engine.Frame(1.0 / 60);  // the same values again
  EXPECT_FALSE(store->HasPendingChanges());
  EXPECT_TRUE(store->Save()) << "nothing pending, nothing to write";
  EXPECT_EQ(maker.Commits(*store), c0 + 1);

  // Two writes to one key within a frame cost one commit, and the last one wins, as the 0.75 after
  // the reopen shows.
  store->SetFloat("k5", 0.5f);
  store->SetFloat("k5", 0.75f);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(maker.Commits(*store), c0 + 2);

  store->Detach();
  store->SetInt("late", 1);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(maker.Commits(*store), c0 + 2) << "a detached store waits for Save";
  store = maker.Reopen(std::move(store));
  EXPECT_EQ(store->GetFloat("k5"), 0.75f);
  EXPECT_EQ(store->GetInt("late"), 1) << "closing writes back what is pending";
  EXPECT_FALSE(store->HasKey("k3"));
}

TEST(PrefsStore, AFailedWriteBackKeepsItsChangesAndTriesAgain) {
  auto backend = std::make_unique<MemoryPrefsBackend>();
  // Taken before the move; the store owns the back-end from then on, so the reference is good for
  // as long as the store is.
  MemoryPrefsBackend& mem = *backend;
  PrefsStore store(std::move(backend));
  Engine engine;
  store.AttachTo(engine);
  LogCapture log;

  // Two failures cover the next two frames: the first has only Level to write, the second has both
  // keys.
  mem.FailNextWrites(2);
  store.SetInt("Level", 2);
  engine.Frame(1.0 / 60);
  store.SetFloat("MusicVolume", 0.5f);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(mem.Stored().empty());
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_EQ(store.GetInt("Level"), 2) << "reads are served from memory meanwhile";
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one error line for the run of failures, not one per frame";
  EXPECT_TRUE(log.Contains("tried again", LogLevel::Error));

  // Nothing was set since the last failure, so this frame writes only what was kept. Both keys
  // arrive in a single transaction, and the failed attempts are not counted.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(mem.Transactions(), 1u);
  EXPECT_EQ(mem.Stored().size(), 2u);
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_TRUE(log.Contains("written to memory again"));
}

TEST(PrefsStore, LostStorageIsRewrittenFromMemoryInFull) {
  auto backend = std::make_unique<MemoryPrefsBackend>();
  MemoryPrefsBackend& mem = *backend;
  PrefsStore store(std::move(backend));
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetInt("gone", 3);
  store.Save();
  store.DeleteKey("gone");
  store.SetInt("c", 3);
  // Only the deletion of \"gone\" and the new \"c\" are pending. Writing just those to an emptied
  // copy would leave \"c\" alone, so a and b have to come from the store's memory.
  mem.LoseStoredCopyOnNextWrite();
  EXPECT_TRUE(store.Save());
  std::vector<std::string> keys;
  for (const auto& [k, v] : mem.Stored()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PrefsStore, NeitherTheStoreNorItsEngineDanglesWhicheverGoesFirst) {
  {
    PrefsStore store;
    {
      Engine engine;
      store.AttachTo(engine);
      store.SetInt("x", 1);
      engine.Frame(1.0 / 60);
    }
    store.SetInt("x", 2);
    EXPECT_TRUE(store.Save());
    // The engine is already destroyed here, so detaching must not reach for it.
    store.Detach();
  }
  Engine engine;
  {
    PrefsStore store;
    store.AttachTo(engine);
  }
  engine.Frame(1.0 / 60);  // the hook went with its store
}

TEST(PrefsStore, InstanceIsTheStoreMadeTheInstanceElseAnInMemoryOne) {
  PrefsStore& fallback = PrefsStore::Instance();
  fallback.SetInt("fallback works", 1);
  EXPECT_EQ(PrefsStore::Instance().GetInt("fallback works"), 1);
  // The fallback outlives this test, so the key is removed to leave nothing behind for later
  // users.
  fallback.DeleteKey("fallback works");
  {
    PrefsStore mine;
    PrefsStore::SetInstance(&mine);
    EXPECT_EQ(&PrefsStore::Instance(), &mine);
  }
  EXPECT_EQ(&PrefsStore::Instance(), &fallback) << "a destroyed instance stops being the instance";
  PrefsStore other;
  PrefsStore::SetInstance(&other);
  // Unlike the block above, `other` is still alive here: passing null alone brings the fallback
  // back.
  PrefsStore::SetInstance(nullptr);
  EXPECT_EQ(&PrefsStore::Instance(), &fallback);
}

}  // namespace
}  // namespace sk
