// Cost of the preference store on its SQLite file: 1,000 writes made during one frame and that frame's
// write-back (one transaction at the frame's end), in a fresh folder under the system's temporary folder.
// Every write changes its value, so every one of them is written back.
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/sqlite_prefs_backend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sk {
namespace {

constexpr int kWrites = 1000;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sunkiss-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool Ok() const { return !path_.empty(); }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kWrites; ++i) keys.push_back("setting_" + std::to_string(i));
  return keys;
}

// A third each of ints, floats and texts, as a settings screen would write them.
void WriteAll(PrefsStore& store, const std::vector<std::string>& keys, int round) {
  for (int i = 0; i < kWrites; ++i) {
    const int v = round * kWrites + i;
    switch (i % 3) {
      case 0: store.SetInt(keys[static_cast<size_t>(i)], v); break;
      case 1: store.SetFloat(keys[static_cast<size_t>(i)], static_cast<float>(v) * 0.25f); break;
      default: store.SetString(keys[static_cast<size_t>(i)], "value " + std::to_string(v)); break;
    }
  }
}

// The writes, the rest of an otherwise empty frame, and the write-back at its end.
void BM_PrefsFrameOf1000WritesWithWriteBack(benchmark::State& state) {
  TempFolder dir;
  if (!dir.Ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  Engine engine;
  auto store = PrefsStore::OpenFile(dir.File("prefs.sqlite3"));
  auto* backend = dynamic_cast<SqlitePrefsBackend*>(&store->Backend());
  if (!backend || !backend->IsOpen()) {
    state.SkipWithError("the preference file did not open");
    return;
  }
  store->AttachTo(engine);
  const std::vector<std::string> keys = Keys();
  int round = 0;
  WriteAll(*store, keys, round++);  // the rows exist from here on: later frames replace them
  engine.Frame(1.0 / 60);
  const uint64_t commitsBefore = backend->CommitCount();
  for (auto _ : state) {
    WriteAll(*store, keys, round++);
    engine.Frame(1.0 / 60);
  }
  if (store->HasPendingChanges()) state.SkipWithError("a write-back failed");
  state.counters["commits_per_frame"] =
      benchmark::Counter(static_cast<double>(backend->CommitCount() - commitsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrefsFrameOf1000WritesWithWriteBack)->Unit(benchmark::kMicrosecond);

// The write-back alone, for 1,000 changed entries.
void BM_PrefsWriteBackOf1000Changes(benchmark::State& state) {
  TempFolder dir;
  if (!dir.Ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  auto store = PrefsStore::OpenFile(dir.File("prefs.sqlite3"));
  const std::vector<std::string> keys = Keys();
  int round = 0;
  WriteAll(*store, keys, round++);
  store->Save();
  for (auto _ : state) {
    state.PauseTiming();
    WriteAll(*store, keys, round++);
    state.ResumeTiming();
    if (!store->Save()) {
      state.SkipWithError("a write-back failed");
      break;
    }
  }
}
BENCHMARK(BM_PrefsWriteBackOf1000Changes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
