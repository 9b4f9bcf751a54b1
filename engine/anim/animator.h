// Animator: plays an animation graph on its object and the objects below it. Each frame (the engine's
// animator step, on scaled time, animators in creation order) it advances the current state's clip, fires
// the clip events passed, takes at most one transition, and writes the pose to the tracks' targets.
//
// Promises
// - Events fire once per pass: a looping clip fires each event once per loop; a frame that wraps fires the
//   events at the end of the loop, then those at its start; a long frame fires every event passed, in order
//   (at most the last 100 loops of one frame). An event at time t fires in the frame whose step covers t,
//   the step from a to b covering a <= t < b. An event calls the method registered by name (Reflect's
//   v.Method) on every enabled behaviour of the animator's object; a Play or a transition made by an event
//   ends that frame's events.
// - A transition takes effect in the frame its conditions hold: the triggers it uses are consumed, the
//   destination starts at the transition's offset, and over its duration the pose blends linearly from what
//   the targets show toward the destination's (the active flag switches at half way). While a transition
//   fades, only transitions marked canInterrupt are considered; an interrupted fade blends on from the pose
//   on screen. Any-state transitions are checked before the current state's, each list in order.
// - Play(state, t) switches at once (the pose follows at the next animator step) and cancels a fade.
// - Track targets are resolved by path once and again when a target was destroyed; a path that is not there
//   gives one warning and is looked for again now and then. Unknown parameter and state names give a
//   warning naming the object and the name; nothing else happens.
// - Root motion on: the root track's (path "") position and rotation move the object by their change over
//   each step, in the object's own facing, instead of being set; off: they are set like any other track.
// - State and parameters are kept while the animator is disabled.
//
// Fields: `_graph` (the graph asset, by path from the assets root), `_applyRootMotion`, `_speed` (multiplies
// every state's speed; negative counts as 0). A graph given in code (SetGraph) is not a field, so
// Instantiate's copy does not carry it.
#pragma once

#include "engine/anim/anim_assets.h"
#include "engine/anim/animation_graph.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/serial/assets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class AnimatorManager;

class Animator final : public Behaviour {
  SK_COMPONENT(Animator)
 public:
  void Reflect(FieldVisitor& v) override;

  // Loads and uses the graph asset at the path now; false (and an error line naming the object) when it
  // cannot.
  bool SetGraphPath(const std::string& path);
  const std::string& GraphPath() const { return graphAsset_.Path(); }
  // Uses a graph built or loaded in code; parameters take their defaults, the default state plays from 0.
  void SetGraph(std::shared_ptr<const AnimationGraph> graph);
  const AnimationGraph* Graph() const;

  // Layer 0 only. The normalised time counts passes: 1.5 is half way through the second loop.
  void Play(std::string_view state, float normalizedTime = 0);
  std::string_view CurrentStateName() const;
  bool IsInState(std::string_view state) const;
  float NormalizedTime() const;
  bool IsInTransition() const { return fading_; }

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  void SetApplyRootMotion(bool on) { applyRootMotion_ = on; }
  bool ApplyRootMotion() const { return applyRootMotion_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float Speed() const { return speed_; }

  // Advances by dt scaled seconds and writes the pose; the animator manager calls it every frame.
  void Advance(float dt);

  // Creation order, for the manager.
  uint64_t Sequence() const { return sequence_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Playback {
    int state = -1;
    double time = 0;  // seconds into the state's clip, not wrapped
  };
  struct Binding {
    Ref<Transform> target;
    bool resolved = false;  // found once: an empty target now means it was destroyed
    bool warned = false;
    uint64_t retryAt = 0;  // step count at which a missing path is looked for again
  };
  struct Motion {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  };

  void EnsureGraph() const;
  void Bind(std::shared_ptr<const AnimationGraph> graph) const;
  // Index of a parameter of the given type, or -1 after a warning.
  int Param(std::string_view name, AnimParamType type, const char* what) const;
  std::string Who() const;

  bool FireEvents(const AnimState& state, double from, double to, uint32_t pass);
  void FireEvent(const ClipEvent& e);
  Motion RootMotion(const AnimState& state, double from, double to) const;
  void CheckTransitions(double prevNormalized, double normalized);
  bool ConditionsHold(const AnimTransition& t) const;
  void StartTransition(const AnimTransition& t);
  void ApplyPose();
  void ApplyState(const Playback& p, float weight);
  Transform* Target(int pathIndex);

  Asset<AnimationGraph> graphAsset_;
  bool applyRootMotion_ = false;
  float speed_ = 1;

  uint64_t sequence_ = 0;
  AnimatorManager* manager_ = nullptr;  // the engine's system; it outlives the engine's objects

  // Bound on first need, which may be a const query.
  mutable bool graphTried_ = false;
  mutable std::shared_ptr<const AnimationGraph> graph_;
  mutable std::vector<double> values_;  // per parameter: bools and triggers 0 or 1
  mutable Playback current_, source_;
  mutable bool fading_ = false;
  mutable float fadeElapsed_ = 0, fadeDuration_ = 0;
  mutable uint32_t playCount_ = 0;  // moves on at every Play and transition
  mutable std::vector<Binding> bindings_;
  mutable std::vector<std::string> warnedEvents_;
  uint64_t steps_ = 0;
};

}  // namespace sk
