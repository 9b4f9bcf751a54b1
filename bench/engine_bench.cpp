// Cost of the engine's frame: the dispatch of OnFrame to many behaviours, and the fixed cost of a frame.
#include "engine/core/engine.h"

#include <benchmark/benchmark.h>

namespace sk {
namespace {

class Empty : public Behaviour {
  SK_COMPONENT(Empty)
 public:
  void OnFrame() override {}
};
SK_REGISTER_COMPONENT(Empty)

void BM_FrameOf10000EmptyBehaviours(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.CreateObject("B")->AddComponent<Empty>();
  engine.Frame(1.0 / 60);  // starts them all
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["ns_per_behaviour"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf10000EmptyBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfEmptyScene(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameOfEmptyScene)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace sk
