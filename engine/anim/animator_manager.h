// Advances the enabled animators of one engine in creation order, at FrameStage::Animators, on the scaled
// frame time. It is the engine's system (Engine::System<AnimatorManager>()), made when the first animator is
// enabled and freed after the engine's objects. Animators enabled during the step join after it; those
// disabled or destroyed during it are skipped from then on.
#pragma once

#include "engine/core/engine.h"

#include <cstdint>
#include <vector>

namespace sk {

class Animator;

class AnimatorManager final : public EngineSystem {
 public:
  explicit AnimatorManager(Engine& engine);
  ~AnimatorManager() override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Update(float dt);
  size_t Count() const;

 private:
  struct Entry {
    uint64_t sequence;
    Ref<Animator> animator;
  };
  void Insert(const Entry& e);

  Engine& engine_;
  int hook_ = 0;

  std::vector<Entry> list_;     // by sequence; empty refs are holes left during a step
  std::vector<Entry> pending_;  // enabled during a step
  bool updating_ = false;
};

}  // namespace sk
