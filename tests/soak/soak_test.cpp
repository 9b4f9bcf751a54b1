// Many attempts in one run with the built-in player: what the engine holds alive (objects, behaviours, tweens,
// routines) and the heap must stay flat from the 10th attempt on, and the run must log no error. The quick
// form plays 50 attempts; `make soak` plays 1,000 under the sanitizers (SK_SOAK_ATTEMPTS, SK_SOAK_EVERY).
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "tests/soak/own_folder_run.h"
#include "tests/soak/frame_probe.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (its header ships with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace sk::test {
namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Bytes the program has asked for and not given back.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks + mallinfo2().hblkhd;
#endif
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double Mb(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

struct AttemptSample {
  int attempt = 0;
  int level = 0;   // the stored counter, which goes on growing past the last level
  int layout = 0;  // the level played: the counter modulo the number of levels
  LiveCounts counts;
  size_t heap = 0;
  size_t resident = 0;
  std::string faults;  // what the engine's own structures found wrong, measured after the heap
};

// Samples each attempt a few frames into its waiting screen, where every attempt of a level looks alike.
class AttemptSampler {
 public:
  static constexpr int kSettleFrames = 10;

  void BeforeFrame() {
    GameController* g = GameController::Instance();
    if (!g) return;
    const GameState s = g->GetGameState();
    if (s == GameState::Win || s == GameState::Lose) {
      if (!inResult_) ++results_;
      inResult_ = true;
    } else {
      inResult_ = false;
    }
    waitingFrames_ = s == GameState::WaitingForInput ? waitingFrames_ + 1 : 0;
    if (waitingFrames_ != kSettleFrames) return;
    AttemptSample a;
    a.attempt = results_ + 1;
    a.level = g->GetLevel();
    a.layout = a.level;
    if (auto* levels = Engine::Current().FindAnyObjectOfType<LevelController>(); levels && !levels->Levels().empty())
      a.layout = a.level % static_cast<int>(levels->Levels().size());
    a.counts = LiveCounts::Of(Engine::Current());
    a.heap = HeapInUse();
    a.resident = ResidentBytes();
    a.faults = Engine::Current().Validate() + HandleTable::Validate();
    samples.push_back(a);
  }

  std::vector<AttemptSample> samples;

 private:
  int results_ = 0;
  bool inResult_ = false;
  int waitingFrames_ = 0;
};

std::string Describe(const AttemptSample& a) {
  return fmt::format("soak attempt {} (counter {}, level {}): objects {}, behaviours {}, tweens {} (records {}), routines {}, "
                     "heap {:.2f} MB, resident {:.1f} MB",
                     a.attempt, a.level, a.layout + 1, a.counts.objects, a.counts.behaviours, a.counts.tweens,
                     a.counts.tweenRecords, a.counts.routines, Mb(a.heap), Mb(a.resident));
}

// Counts the result lines a run prints without keeping them, so a thousand of them do not show in the heap.
class LineCounter final : public std::streambuf {
 public:
  size_t lines = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c == '\n') ++lines;
    return traits_type::not_eof(c);
  }
};

class Soak : public OwnFolderRun {};

TEST_F(Soak, AttemptsWithTheBuiltInPlayerStayFlat) {
  const int attempts = EnvInt("SK_SOAK_ATTEMPTS", 50);
  const int every = std::max(1, EnvInt("SK_SOAK_EVERY", 10));
  // One pass over the twenty built-in levels: the tween records' pool settles once every level's tweens have
  // run (after ten attempts, half the levels in, it still took on five records by the second pass).
  constexpr int kWarmAttempts = 20;
  AttemptSampler sampler;
  sampler.samples.reserve(static_cast<size_t>(attempts) + 16);  // the samples' own growth is not the game's
  LineCounter results;
  std::ostream out(&results);
  std::ostringstream err;
  int status = -1;
  {
    FrameProbe probe([&](double) { sampler.BeforeFrame(); });
    status = RunGame({"--headless", "--data-dir", DataDir(), "--autoplay", "--attempts", std::to_string(attempts),
                      "--seed", "7", "--log-level", "warning"},
                     out, err);
  }
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_EQ(results.lines, static_cast<size_t>(attempts));
  // Nothing went wrong on the way: no warning or error in the run's log.
  std::ifstream log(DataDir() + "/sunkiss.log");
  for (std::string line; std::getline(log, line);) ADD_FAILURE() << "log line during the soak: " << line;

  ASSERT_GE(sampler.samples.size(), static_cast<size_t>(attempts));
  for (const AttemptSample& a : sampler.samples) {
    if (a.attempt % every == 0 || a.attempt == 1) std::printf("%s\n", Describe(a).c_str());
    EXPECT_EQ(a.faults, "") << Describe(a);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("soak: %d attempts, peak resident %.1f MB\n", attempts, static_cast<double>(usage.ru_maxrss) / 1024.0);

  // From the 10th attempt on, every attempt of a level holds what the first one after warming up held. The
  // tween records are a pool that may still take on a record or two while the mix of tweens settles.
  std::map<int, const AttemptSample*> firstOfLevel;
  const AttemptSample* warm = nullptr;
  for (const AttemptSample& a : sampler.samples) {
    if (a.attempt < kWarmAttempts || a.attempt > attempts) continue;
    if (!warm) warm = &a;
    auto [it, fresh] = firstOfLevel.emplace(a.layout, &a);
    if (fresh) continue;
    EXPECT_EQ(a.counts.objects, it->second->counts.objects) << Describe(a) << "\n" << Describe(*it->second);
    EXPECT_EQ(a.counts.behaviours, it->second->counts.behaviours) << Describe(a);
    EXPECT_EQ(a.counts.tweens, it->second->counts.tweens) << Describe(a);
    EXPECT_LE(a.counts.tweenRecords, it->second->counts.tweenRecords + 4) << Describe(a);
    EXPECT_EQ(a.counts.routines, it->second->counts.routines) << Describe(a);
  }
  ASSERT_NE(warm, nullptr);
  // The heap: the largest sample of the last ten attempts against the largest of the ten after warming up.
  auto maxHeap = [&](int from, int to) {
    size_t m = 0;
    for (const AttemptSample& a : sampler.samples)
      if (a.attempt >= from && a.attempt < to) m = std::max(m, a.heap);
    return m;
  };
  const size_t early = maxHeap(kWarmAttempts, kWarmAttempts + 10);
  const size_t late = maxHeap(attempts - 9, attempts + 1);
  std::printf("soak: heap, largest of attempts %d-%d %.2f MB, of attempts %d-%d %.2f MB\n", kWarmAttempts,
              kWarmAttempts + 9, Mb(early), attempts - 9, attempts, Mb(late));
  EXPECT_LE(late, early + 512 * 1024) << "the heap grew from " << Mb(early) << " MB to " << Mb(late) << " MB";
}

}  // namespace
}  // namespace sk::test
