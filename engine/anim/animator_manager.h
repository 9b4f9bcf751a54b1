// One animator manager per engine, made on first use and run from the engine's Animators frame stage on the
// frame's scaled time. It advances the enabled animators in creation order. Animators enabled during the
// step join after it; those disabled or destroyed during it are skipped from then on. The manager lives as
// long as its engine's hook.
#pragma once

#include "engine/core/object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sk {

class Animator;
class Engine;

class AnimatorManager {
 public:
  static std::shared_ptr<AnimatorManager> For(Engine& engine);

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

  std::vector<Entry> list_;     // by sequence; empty refs are holes left during a step
  std::vector<Entry> pending_;  // enabled during a step
  bool updating_ = false;
};

}  // namespace sk
