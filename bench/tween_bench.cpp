// Cost of the tween manager: 10,000 running float tweens advanced by one frame, against the tweeny library
// advancing 10,000 tweens of the same values, durations and eases. Every tween loops (ours by its own
// endless restart loop, tweeny's by seeking back to 0 when it reaches its end), so the work stays the same
// however long the benchmark runs. The side-by-side case times both in the same iterations, interleaved, and
// reports ours as a multiple of tweeny's.
#include "engine/core/engine.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweens.h"

#include <cstdint>  // tweeny's header uses the fixed-width types without including it
#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

namespace sk {
namespace {

constexpr int kTweens = 10000;
constexpr double kFrame = 1.0 / 60.0;
// tweeny counts time in 16-bit steps; in 1/6000 s a frame is exactly 100 of them and 5 s fits.
constexpr int kTweenyUnitsPerSecond = 6000;
constexpr int32_t kTweenyFrame = 100;

struct TweenCase {
  float from, to, duration;
  Ease ease;
};

// The eases the game uses most, OutQuad (the default) first.
constexpr Ease kEases[] = {Ease::OutQuad, Ease::Linear, Ease::InOutSine, Ease::InQuad, Ease::InOutQuad, Ease::OutCubic};

std::vector<TweenCase> TweenCases() {
  std::vector<TweenCase> cases;
  cases.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    // Durations from 0.5 s to 5 s in 1/60 s steps, so both sides hold exactly the same length.
    const float duration = static_cast<float>(30 + (i * 37) % 271) / 60.f;
    cases.push_back({static_cast<float>(i % 7), static_cast<float>(i % 13) - 6.f, duration,
                     kEases[static_cast<size_t>(i) % std::size(kEases)]});
  }
  return cases;
}

struct Ours {
  Engine engine;
  std::unique_ptr<float[]> values = std::make_unique<float[]>(kTweens);
  TweenManager* manager = nullptr;

  explicit Ours(const std::vector<TweenCase>& cases) {
    for (int i = 0; i < kTweens; ++i) {
      float* out = &values[static_cast<size_t>(i)];
      const TweenCase& s = cases[static_cast<size_t>(i)];
      TweenFloatFromTo(nullptr, s.from, s.to, s.duration, [out](float v) { *out = v; })
          .SetEase(s.ease)
          .SetLoops(-1);
    }
    manager = &engine.System<TweenManager>();
    manager->Update(kFrame, false);  // every tween reads its start
  }
  void Frame() { manager->Update(kFrame, false); }
};

struct Tweeny {
  std::vector<tweeny::tween<float>> tweens;
  std::unique_ptr<float[]> values = std::make_unique<float[]>(kTweens);

  explicit Tweeny(const std::vector<TweenCase>& cases) {
    tweens.reserve(kTweens);
    for (const TweenCase& s : cases) {
      const auto units = static_cast<uint16_t>(s.duration * kTweenyUnitsPerSecond + 0.5f);
      auto t = tweeny::from(s.from).to(s.to).during(units);
      // One of tweeny's own easing objects per tween, as its users write it.
      switch (s.ease) {
        case Ease::Linear: t.via(tweeny::easing::linear); break;
        case Ease::InOutSine: t.via(tweeny::easing::sinusoidalInOut); break;
        case Ease::InQuad: t.via(tweeny::easing::quadraticIn); break;
        case Ease::InOutQuad: t.via(tweeny::easing::quadraticInOut); break;
        case Ease::OutCubic: t.via(tweeny::easing::cubicOut); break;
        default: t.via(tweeny::easing::quadraticOut); break;
      }
      tweens.push_back(std::move(t));
    }
    Frame();
  }
  void Frame() {
    float* out = values.get();
    for (auto& t : tweens) {
      *out++ = t.step(kTweenyFrame, true);
      if (t.progress() >= 1.f) t.seek(0.f, true);
    }
  }
};

void BM_TweenFrameOf10000FloatTweens(benchmark::State& state) {
  Ours ours(TweenCases());
  for (auto _ : state) {
    ours.Frame();
    benchmark::DoNotOptimize(ours.values[kTweens - 1]);
  }
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenFrameOf10000FloatTweens)->Unit(benchmark::kMicrosecond);

void BM_TweenyFrameOf10000FloatTweens(benchmark::State& state) {
  Tweeny tweeny(TweenCases());
  for (auto _ : state) {
    tweeny.Frame();
    benchmark::DoNotOptimize(tweeny.values[kTweens - 1]);
  }
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenyFrameOf10000FloatTweens)->Unit(benchmark::kMicrosecond);

// Both in each iteration, so a busy machine slows both alike: the reported time is the pair's, the counters
// split it.
void BM_TweenFrameSideBySideWithTweeny(benchmark::State& state) {
  const std::vector<TweenCase> cases = TweenCases();
  Ours ours(cases);
  Tweeny tweeny(cases);
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, tweenyTime{};
  bool oursFirst = true;
  for (auto _ : state) {
    // Alternating who goes first keeps the caches fair to both.
    const auto t0 = Clock::now();
    if (oursFirst) ours.Frame();
    else tweeny.Frame();
    const auto t1 = Clock::now();
    if (oursFirst) tweeny.Frame();
    else ours.Frame();
    const auto t2 = Clock::now();
    oursTime += oursFirst ? t1 - t0 : t2 - t1;
    tweenyTime += oursFirst ? t2 - t1 : t1 - t0;
    oursFirst = !oursFirst;
    benchmark::DoNotOptimize(ours.values[kTweens - 1]);
    benchmark::DoNotOptimize(tweeny.values[kTweens - 1]);
  }
  const double n = static_cast<double>(state.iterations());
  const double oursMs = std::chrono::duration<double, std::milli>(oursTime).count() / n;
  const double tweenyMs = std::chrono::duration<double, std::milli>(tweenyTime).count() / n;
  state.counters["ours_ms"] = oursMs;
  state.counters["tweeny_ms"] = tweenyMs;
  state.counters["ours_vs_tweeny"] = tweenyMs > 0 ? oursMs / tweenyMs : 0;
}
BENCHMARK(BM_TweenFrameSideBySideWithTweeny)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
