// Cost of subscribing to and unsubscribing from one event with many subscribers: by owner and member, as
// components do when they are enabled and disabled, and by token. Each must cost the same however many
// subscribers the event already has.
#include "engine/core/event.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace sk {
namespace {

struct Listener {
  int calls = 0;
  void On(int) { ++calls; }
};

// Subscribes n owners, then unsubscribes them in a shuffled order (the order objects leave a level in).
void BM_EventSubscribeByOwner(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<Listener> owners(n);
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (auto _ : state) {
    Event<int> e;
    for (Listener& l : owners) e.Subscribe(&l, &Listener::On);
    benchmark::DoNotOptimize(e);
    state.PauseTiming();
    for (size_t i : order) e.Unsubscribe(&owners[i], &Listener::On);
    state.ResumeTiming();
  }
  state.counters["ns_per_subscribe"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventSubscribeByOwner)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EventUnsubscribeByOwner(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<Listener> owners(n);
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (auto _ : state) {
    state.PauseTiming();
    Event<int> e;
    for (Listener& l : owners) e.Subscribe(&l, &Listener::On);
    state.ResumeTiming();
    for (size_t i : order) e.Unsubscribe(&owners[i], &Listener::On);
    benchmark::DoNotOptimize(e);
  }
  state.counters["ns_per_unsubscribe"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventUnsubscribeByOwner)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Subscribes n callbacks and unsubscribes them by token, shuffled; one raise in between.
void BM_EventSubscribeRaiseUnsubscribeByToken(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<EventToken> tokens(n);
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  int calls = 0;
  for (auto _ : state) {
    Event<int> e;
    for (size_t i = 0; i < n; ++i) tokens[i] = e.Subscribe([&calls](int v) { calls += v; });
    e.Invoke(1);
    for (size_t i : order) e.Unsubscribe(tokens[i]);
    benchmark::DoNotOptimize(calls);
  }
  state.counters["ns_per_subscriber"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventSubscribeRaiseUnsubscribeByToken)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
