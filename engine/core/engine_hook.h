// A frame hook owned by the system that registered it. Whichever of the two goes first, the owner or the
// engine, nothing dangles: an owner that goes first removes its hook, and an owner that outlives its engine
// knows the engine is gone (the hook's own closure, destroyed with the engine, held the only lifeline).
#pragma once

#include "engine/core/engine.h"

#include <functional>
#include <memory>

namespace sk {

class EngineHook {
 public:
  EngineHook() = default;
  ~EngineHook() { Remove(); }
  EngineHook(const EngineHook&) = delete;
  EngineHook& operator=(const EngineHook&) = delete;

  // Replaces any hook held before.
  void Add(Engine& engine, FrameStage stage, std::function<void()> fn) {
    Remove();
    auto life = std::make_shared<Lifeline>();
    life->engine = &engine;
    life_ = life;
    id_ = engine.AddHook(stage, [life, fn = std::move(fn)] { fn(); });
  }

  void Remove() {
    if (auto life = life_.lock()) life->engine->RemoveHook(id_);
    life_.reset();
    id_ = 0;
  }

  // The engine the hook runs on, or null when there is none (never added, removed, or the engine is gone).
  Engine* Attached() const {
    auto life = life_.lock();
    return life ? life->engine : nullptr;
  }

 private:
  struct Lifeline {
    Engine* engine = nullptr;
  };
  std::weak_ptr<Lifeline> life_;
  int id_ = 0;
};

}  // namespace sk
