// One live instance of a behaviour type, kept across scene loads: the first one created stays and its object
// moves to the persistent scene; a later one takes nothing. The newcomer's object is switched off at once, so
// none of its behaviours is enabled, started or run for a frame, and it is removed at the end of the frame —
// never during its own creation, which a scene load or the caller of AddComponent may still be walking.
// A removed instance counts as absent, so a later one can take its place.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace sk {

template <class T>
class PersistentSingleton {
 public:
  // The live instance, or null.
  static T* Get() { return instance_.Get(); }

  // Called first in T's OnCreate. True when `self` is the instance (kept across loads from now on); false
  // for a newcomer while another lives, which then sets up nothing and returns.
  static bool Claim(T& self) {
    if (T* existing = instance_.Get(); existing && existing != &self) {
      SceneObject& object = self.GetObject();
      Log::Warning("{}: one is already alive on '{}'; the one on '{}' is switched off and removed",
                   self.Type().name, existing->GetObject().Path(), object.Path());
      object.SetActive(false);
      Destroy(&object);
      return false;
    }
    instance_ = &self;
    KeepAcrossLoads(&self.GetObject());
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace sk
