// Steps every enabled particle effect of one engine once per frame, at FrameStage::Particles, on the scaled
// frame time. It is the engine's system (Engine::System<ParticleManager>()), made when the first effect is
// enabled and freed after the engine's objects, so a later engine never inherits it.
#pragma once

#include "engine/core/engine.h"

#include <vector>

namespace sk {

class ParticleEffect;

class ParticleManager final : public EngineSystem {
 public:
  explicit ParticleManager(Engine& engine);
  ~ParticleManager() override;

  void Add(ParticleEffect* effect);
  void Remove(ParticleEffect* effect);
  size_t EffectCount() const { return effects_.size(); }
  // The particles of all registered effects, for soak checks and the renderer's budget.
  size_t TotalParticleCount() const;

  void Step(float dt);

 private:
  Engine& engine_;
  int hook_ = 0;
  // Handles, not pointers: an effect freed without its callbacks is skipped rather than reached.
  std::vector<Ref<ParticleEffect>> effects_;
};

}  // namespace sk
