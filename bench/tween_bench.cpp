// Cost of the tween manager: 10,000 running float tweens advanced by one frame, against the tweeny library
// advancing 10,000 tweens of the same values, durations and eases. Every tween loops (ours by its own
// endless restart loop, tweeny's by seeking to its time within the loop), so the work stays the same
// however long the benchmark runs. Ours come in two forms: without a target, and each with a live target
// object (as the game's tweens of a transform or a component have), which ours check every frame; tweeny has
// no targets, so its side never pays that check. Before its timings the side-by-side case runs both for
// longer than the longest tween and compares every value of each side with the exact one (ours_off_by and
// tweeny_off_by: the largest difference as a share of what each may be off by, 1 or less passing); a case
// whose values disagree is marked failed. It then times both in the same iterations, interleaved, and
// reports ours as a multiple of tweeny's.
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweens.h"

#include <cstdint>  // tweeny's header uses the fixed-width types without including it
#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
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

  // `targets`: each tween is given an object of its own as its target.
  Ours(const std::vector<TweenCase>& cases, bool targets) {
    for (int i = 0; i < kTweens; ++i) {
      float* out = &values[static_cast<size_t>(i)];
      const TweenCase& s = cases[static_cast<size_t>(i)];
      Object* target = targets ? &engine.CreateObject("Target")->GetTransform() : nullptr;
      TweenFloatFromTo(target, s.from, s.to, s.duration, [out](float v) { *out = v; })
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
  std::vector<int32_t> times = std::vector<int32_t>(kTweens, 0);  // time in its loop, in tweeny's steps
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
    // Each tween is sought to its time in whole steps, which is what its own step does through its progress;
    // that progress is a float sum, which drifts a frame late at some loops' ends (the value check saw it).
    int32_t* at = times.data();
    for (auto& t : tweens) {
      *at += kTweenyFrame;
      if (*at >= static_cast<int32_t>(t.duration())) *at -= static_cast<int32_t>(t.duration());
      *out++ = t.seek(*at++, true);
    }
  }
};

// Eases are worked out in single precision on both sides, each in its own way.
constexpr float kSameValue = 1e-3f;

// `largest`: the largest difference as a share of what the side is allowed (1 or less: the same values).
struct Difference {
  float largest = 0;
  int frame = 0, tween = 0;
  float value = 0, exact = 0;
};

struct Differences {
  Difference ours, tweeny;
};

// Each side's values against the exact ones, worked out from the frame count, over every frame of 12 s
// (longer than the longest tween, so every tween loops at least twice). A frame that ends exactly where a loop
// ends is left out for that tween: one side may show the loop's end and the other the next loop's start, both
// right (tweeny counts whole time steps; ours adds up frame times, which lands a hair either side of the end).
Differences LargestDifferences(const std::vector<TweenCase>& cases, bool targets) {
  Ours ours(cases, targets);
  Tweeny tweeny(cases);
  Differences d;
  for (int frame = 1; frame <= 720; ++frame) {  // frames run so far
    for (int i = 0; i < kTweens; ++i) {
      const TweenCase& c = cases[static_cast<size_t>(i)];
      const long loop = std::lround(c.duration / kFrame);
      if (frame % loop == 0) continue;
      const float exact = c.from + (c.to - c.from) * EaseValue(c.ease, static_cast<float>(frame % loop) / loop);
      // Tweeny turns a seek's fraction back into whole time units, truncating, so its value may trail by what
      // one unit (1/6000 s) moves it: at most the range times the steepest ease's slope (3) over the units.
      const float unit = 3.f * std::fabs(c.to - c.from) / static_cast<float>(tweeny.tweens[i].duration());
      const float a = std::fabs(ours.values[i] - exact) / kSameValue;
      const float b = std::fabs(tweeny.values[i] - exact) / (kSameValue + unit);
      if (a > d.ours.largest) d.ours = {a, frame, i, ours.values[i], exact};
      if (b > d.tweeny.largest) d.tweeny = {b, frame, i, tweeny.values[i], exact};
    }
    ours.Frame();
    tweeny.Frame();
  }
  return d;
}

std::string Describe(const char* side, const Difference& d, const std::vector<TweenCase>& cases) {
  const TweenCase& c = cases[static_cast<size_t>(d.tween)];
  return std::string(side) + " tween " + std::to_string(d.tween) + " (" + std::to_string(c.from) + " to " +
         std::to_string(c.to) + " in " + std::to_string(c.duration) + " s) after " + std::to_string(d.frame) +
         " frames: " + std::to_string(d.value) + " for " + std::to_string(d.exact);
}

bool CheckValues(benchmark::State& state, const std::vector<TweenCase>& cases, bool targets) {
  const Differences d = LargestDifferences(cases, targets);
  state.counters["ours_off_by"] = d.ours.largest;
  state.counters["tweeny_off_by"] = d.tweeny.largest;
  if (d.ours.largest <= 1 && d.tweeny.largest <= 1) return true;
  std::string what = "a side computed other values:";
  if (d.ours.largest > 1) what += " " + Describe("ours", d.ours, cases);
  if (d.tweeny.largest > 1) what += " " + Describe("tweeny", d.tweeny, cases);
  state.SkipWithError(what.c_str());
  return false;
}

const char* FormName(bool targets) { return targets ? "each with a target" : "without targets"; }

// Argument: 1 for tweens with a target each, 0 without.
void BM_TweenFrameOf10000FloatTweens(benchmark::State& state) {
  const bool targets = state.range(0) != 0;
  Ours ours(TweenCases(), targets);
  for (auto _ : state) {
    ours.Frame();
    benchmark::DoNotOptimize(ours.values[kTweens - 1]);
  }
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(FormName(targets));
}
BENCHMARK(BM_TweenFrameOf10000FloatTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
// split it. Argument as above.
void BM_TweenFrameSideBySideWithTweeny(benchmark::State& state) {
  const bool targets = state.range(0) != 0;
  const std::vector<TweenCase> cases = TweenCases();
  if (!CheckValues(state, cases, targets)) return;
  Ours ours(cases, targets);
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
  state.SetLabel(FormName(targets));
}
BENCHMARK(BM_TweenFrameSideBySideWithTweeny)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
