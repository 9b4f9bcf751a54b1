// Animation clips and graphs from any bytes: each reader either gives a clip (or graph) or null with one
// error line that starts with the file. A graph that loads is played by an animator for a few frames with
// every parameter set, so its transitions, cross-fades and clip events run on what the file said; a clip
// that loads is sampled at and past its ends. Clips named by path come from the fuzz assets folder.
#include "engine/anim/anim_assets.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_graph.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/serial/assets.h"
#include "engine/serial/json_utility.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace sk::fuzz {

// Receives the clip events of the fuzzed files: the methods the seed corpus names.
class FuzzAnimListener : public Behaviour {
  SK_COMPONENT(FuzzAnimListener)
 public:
  int calls = 0;
  void Hit() { ++calls; }
  void Count(int n) { calls += n != 0; }
  void Scale(float f) { calls += f != 0.0f; }
  void Say(const std::string& s) { calls += !s.empty(); }
  void Flag(bool b) { calls += b; }
  // An event may end its own object, or restart the graph, in the middle of an advance.
  void Vanish() { DestroyNow(&GetObject()); }
  void Replay() {
    if (auto* a = GetComponent<Animator>()) a->Play(replayState, 0.0f);
  }
  std::string replayState;
  void Reflect(FieldVisitor& v) override {
    v.Method("Hit", &FuzzAnimListener::Hit);
    v.Method("Start", &FuzzAnimListener::Hit);
    v.Method("Mid", &FuzzAnimListener::Hit);
    v.Method("End", &FuzzAnimListener::Hit);
    v.Method("Vanish", &FuzzAnimListener::Vanish);
    v.Method("Replay", &FuzzAnimListener::Replay);
    v.Method("Count", &FuzzAnimListener::Count);
    v.Method("Scale", &FuzzAnimListener::Scale);
    v.Method("Say", &FuzzAnimListener::Say);
    v.Method("Flag", &FuzzAnimListener::Flag);
  }
};
SK_REGISTER_COMPONENT(FuzzAnimListener)

namespace {

void Sample(const AnimationClip& clip) {
  for (double t : {-1.0, 0.0, 0.5, 1.0, 1e9}) {
    for (bool looping : {false, true}) {
      const float at = clip.ClipTime(t, looping);
      for (const ClipTrack& track : clip.tracks) {
        (void)track.SampleVec3(at);
        (void)track.SampleRotation(at);
        (void)track.SampleFlag(at);
      }
    }
  }
}

void Play(Engine& engine, std::shared_ptr<const AnimationGraph> graph, uint8_t seed) {
  SceneObject* rig = engine.CreateObject("Rig");
  SceneObject* body = engine.CreateObject("Body", &rig->GetTransform());
  engine.CreateObject("Arm", &body->GetTransform());
  auto* listener = rig->AddComponent<FuzzAnimListener>();
  listener->replayState = graph->states.empty() ? std::string() : graph->states.front().name;
  Animator* animator = rig->AddComponent<Animator>();
  const Ref<Animator> alive(animator);
  animator->SetApplyRootMotion(seed & 1);
  animator->SetGraph(graph);
  const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e30f};
  for (const AnimParam& p : graph->parameters) {
    const float v = values[(seed >> 1) % 5];
    switch (p.type) {
      case AnimParamType::Bool: animator->SetBool(p.name, v != 0.0f); break;
      case AnimParamType::Int: animator->SetInteger(p.name, static_cast<int>(v > 1e6f ? 1e6f : v)); break;
      case AnimParamType::Float: animator->SetFloat(p.name, v); break;
      case AnimParamType::Trigger: animator->SetTrigger(p.name); break;
    }
  }
  for (float dt : {0.0f, 1.0f / 60, 0.25f, 1.0f / 60, 3.0f, 1.0f / 60})
    if (alive) animator->Advance(dt);
  if (!graph->states.empty() && alive) {
    animator->Play(graph->states.back().name, 0.5f);
    if (alive) animator->Advance(1.0f / 60);
  }
  if (alive) engine.DestroyNow(&alive->GetObject());
}

}  // namespace
}  // namespace sk::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  sk::Assets::SetRoot(SK_FUZZ_ASSETS_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  static Engine engine;
  Assets::Clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json j;
  std::string error;
  if (!JsonUtility::Parse(text, "fuzz.json", j, error)) {
    CheckErrorLine(error, "fuzz.json");
    return 0;
  }

  error.clear();
  std::shared_ptr<AnimationClip> clip = AnimationClip::FromJson(j, "fuzz.json", error);
  if (clip) {
    Check(clip->length > 0.0f, "a clip of no length");
    Sample(*clip);
  } else {
    CheckErrorLine(error, "fuzz.json");
  }

  error.clear();
  auto clips = [](const std::string& path, std::string& e) -> std::shared_ptr<const AnimationClip> {
    return Assets::Load<AnimationClip>(path, &e);
  };
  std::shared_ptr<AnimationGraph> graph = AnimationGraph::FromJson(j, "fuzz.json", clips, error);
  if (!graph) {
    CheckErrorLine(error, "fuzz.json");
    return 0;
  }
  for (const AnimState& s : graph->states)
    if (s.clip) Sample(*s.clip);
  Play(engine, graph, size > 0 ? data[size - 1] : 0);
  return 0;
}
