// The engine's side of the object model's own calls: SceneObject, Behaviour and Transform tell the engine
// about activation, enabling, new components and reparenting through these. Not for game code.
#pragma once

#include "engine/core/engine.h"

#include <cstddef>

namespace sk::detail {

struct EngineInternal {
  static void OnComponentAdded(Engine& e, Component& c) { e.OnComponentAdded(c); }
  static void SetObjectActive(Engine& e, SceneObject& o, bool active) { e.SetObjectActive(o, active); }
  static void SetBehaviourEnabled(Engine& e, Behaviour& b, bool enabled) { e.SetBehaviourEnabled(b, enabled); }
  static void Reparent(Engine& e, SceneObject& o, SceneObject* newParent, size_t index) {
    e.Reparent(o, newParent, index);
  }
};

}  // namespace sk::detail
