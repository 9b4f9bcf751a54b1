#include "app_core/settings/service_initializer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace sk::QuickPrototyping {

SK_REGISTER_COMPONENT(FirstSceneLoadExampleCondition)

SceneName FirstSceneLoadExampleCondition::GetSceneName() {
  if (totalLevelsCount == 0) {
    // The remainder by zero has no value; the fixed first scene is the sensible choice.
    Log::Error("FirstSceneLoadExampleCondition on '{}': totalLevelsCount is 0; the fixed first scene is used",
               GetObject().Name());
    throw SceneConditionFallback("totalLevelsCount is 0");
  }
  int i = offset + (currentLevelInLevelManager % totalLevelsCount);  // C++'s % keeps the dividend's sign
  std::string text = sceneNameStartsWith + std::to_string(i);
  auto parsed = ParseSceneName(text);
  if (!parsed) throw std::runtime_error("'" + text + "' is not a SceneName (InitScene or Game)");
  return *parsed;
}

}  // namespace sk::QuickPrototyping
