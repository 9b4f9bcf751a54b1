// Cost of the animators: 200 animators, each playing a looping clip of 10 tracks (positions, Euler
// rotations, scales; 5 keys each) on 10 children, advanced by one frame.
#include "engine/anim/animator.h"
#include "engine/anim/animator_manager.h"
#include "engine/core/engine.h"
#include "engine/serial/json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace sk {
namespace {

std::shared_ptr<const AnimationGraph> TenTrackGraph() {
  Json tracks = Json::array();
  const char* props[] = {"position", "rotation", "scale"};
  for (int i = 0; i < 10; ++i) {
    Json keys = Json::array();
    for (int k = 0; k < 5; ++k) keys.push_back(Json::array({k * 0.25, Json::array({k * 0.1 + i, k * 10.0, 1.0 + k * 0.05})}));
    tracks.push_back({{"path", "B" + std::to_string(i)}, {"property", props[i % 3]}, {"keys", keys}});
  }
  Json graph = {{"states", Json::array({{{"name", "Loop"}, {"clip", {{"length", 1.0}, {"loop", true}, {"tracks", tracks}}}}})}};
  std::string error;
  return AnimationGraph::FromJson(graph, "bench", nullptr, error);
}

void Populate(Engine& engine, int animators) {
  auto graph = TenTrackGraph();
  for (int n = 0; n < animators; ++n) {
    SceneObject* o = engine.CreateObject("Rig");
    for (int i = 0; i < 10; ++i) engine.CreateObject("B" + std::to_string(i), &o->GetTransform());
    o->AddComponent<Animator>()->SetGraph(graph);
  }
  engine.Frame(1.0 / 60);  // binds every track
}

// The whole engine frame: the animators are the only work in it.
void BM_FrameOf200AnimatorsWith10Tracks(benchmark::State& state) {
  Engine engine;
  Populate(engine, 200);
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["ns_per_track"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2000,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf200AnimatorsWith10Tracks)->Unit(benchmark::kMicrosecond);

// The animator step alone.
void BM_AnimatorStepOf200AnimatorsWith10Tracks(benchmark::State& state) {
  Engine engine;
  Populate(engine, 200);
  AnimatorManager& manager = engine.System<AnimatorManager>();
  for (auto _ : state) manager.Update(1.f / 60);
}
BENCHMARK(BM_AnimatorStepOf200AnimatorsWith10Tracks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
