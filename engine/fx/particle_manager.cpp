#include "engine/fx/particle_manager.h"

#include "engine/fx/particle_effect.h"

#include <algorithm>

namespace sk {

ParticleManager::ParticleManager(Engine& engine) : engine_(engine) {
  hook_ = engine.AddHook(FrameStage::Particles, [this] { Step(static_cast<float>(engine_.GetTime().deltaTime)); });
}

ParticleManager::~ParticleManager() { engine_.RemoveHook(hook_); }

void ParticleManager::Add(ParticleEffect* effect) {
  for (const auto& r : effects_)
    if (r == effect) return;
  effects_.emplace_back(effect);
}

void ParticleManager::Remove(ParticleEffect* effect) {
  // Dead handles go too: during its removal an effect's own handle may already read empty.
  std::erase_if(effects_, [effect](const Ref<ParticleEffect>& r) { return !r || r == effect; });
}

size_t ParticleManager::TotalParticleCount() const {
  size_t n = 0;
  for (const auto& r : effects_)
    if (ParticleEffect* e = r.Get()) n += e->ParticleCount();
  return n;
}

void ParticleManager::Step(float dt) {
  bool stale = false;
  // By index: an effect only simulates itself and never adds or removes others.
  for (size_t i = 0; i < effects_.size(); ++i) {
    if (ParticleEffect* e = effects_[i].Get()) e->Simulate(dt);
    else stale = true;
  }
  if (stale) std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r; });
}

}  // namespace sk
