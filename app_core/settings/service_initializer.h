// Start-up services: the bootstrap starts a copy of each configured service and polls it once a frame, at the
// end of the frame, until it reports loaded. Scene-load conditions name the first game scene.
#pragma once

#include "app_core/scenes/scene_name.h"
#include "engine/core/component.h"

#include <stdexcept>

namespace sk {

class ILoadableService {
 public:
  virtual ~ILoadableService() = default;
  virtual bool DestroyScriptInstance() const = 0;
  virtual bool DestroyObjectInstance() const = 0;
  virtual void StartLoad(Behaviour& caller) = 0;
  virtual bool IsLoaded() = 0;
};

class ServiceInitializer : public Behaviour, public ILoadableService {
 public:
  bool DestroyScriptInstance() const override { return false; }
  bool DestroyObjectInstance() const override { return false; }
};

class BaseSceneLoadCondition : public Behaviour {
 public:
  // Throws std::runtime_error when no scene can be named; SceneConditionFallback when the condition asks the
  // bootstrap to use the fixed first scene instead.
  virtual SceneName GetSceneName() = 0;
};

struct SceneConditionFallback : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace QuickPrototyping {

class FirstSceneLoadExampleCondition : public BaseSceneLoadCondition {
  SK_COMPONENT(FirstSceneLoadExampleCondition)
 public:
  int currentLevelInLevelManager = 0;
  std::string sceneNameStartsWith = "Level_";
  int offset = 0;
  int totalLevelsCount = 10;

  SceneName GetSceneName() override;
  void Reflect(FieldVisitor& v) override {
    v.Field("currentLevelInLevelManager", currentLevelInLevelManager);
    v.Field("sceneNameStartsWith", sceneNameStartsWith);
    v.Field("offset", offset);
    v.Field("totalLevelsCount", totalLevelsCount);
  }
};

}  // namespace QuickPrototyping
}  // namespace sk
