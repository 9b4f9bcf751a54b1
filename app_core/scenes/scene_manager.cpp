/*
 * Turns scene names into engine loads and raises the events around them. Both ChangeScene forms
 * meet in the SceneName one, which loads at once or hands over to LoadRoutine; that coroutine
 * polls the engine's operation frame by frame and raises the end event itself.
 */
#include "app_core/scenes/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/log.h"

#include <stdexcept>

namespace sk {
SK_REGISTER_COMPONENT(SceneManager)

std::optional<SceneName> ParseSceneName(std::string_view text) {
  long long v;
  if (!EnumInfo<SceneName>::Table().ValueOf(text, v)) return std::nullopt;
  return static_cast<SceneName>(v);
}

const char* SceneNameText(SceneName name) {
  const char* n = EnumInfo<SceneName>::Table().NameOf(static_cast<long long>(name));
  // A value without a name gives a question mark rather than null, so callers can use the text
  // unchecked.
  return n ? n : "?";
}

ISceneManager* SceneManager::Instance() { return PersistentSingleton<SceneManager>::Get(); }

void SceneManager::OnCreate() {
  PersistentSingleton<SceneManager>::Claim(*this);
}

SceneName SceneManager::CurrentScene() const {
  const std::string& name = Engine::Current().ActiveSceneName();
  auto parsed = ParseSceneName(name);
  if (!parsed) throw std::runtime_error("the active scene '" + name + "' is not a SceneName");
  return *parsed;
}

void SceneManager::ChangeScene(const std::string& sceneName, bool async) {
  auto parsed = ParseSceneName(sceneName);
  if (!parsed) throw std::invalid_argument("'" + sceneName + "' is not a SceneName (InitScene or Game)");
  ChangeScene(*parsed, async);
}

void SceneManager::ChangeScene(SceneName sceneName, bool async) {
  if (_loadRoutine) {
    // The old routine is stopped before the event, so it raises no progress or end of its own
    // afterwards. Switching to Game during a load raises Ended(Interrupted, Game), then
    // Started(Game).
    StopRoutine(_loadRoutine);
    OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Interrupted, sceneName);
  }
  OnSceneLoadStartedEvent.Invoke(sceneName);
  if (!async) {
    if (!Engine::Current().LoadScene(SceneNameText(sceneName))) {
      Log::Error("scene change to '{}' failed", SceneNameText(sceneName));
      OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Failed, sceneName);
      return;
    }
    OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Success, sceneName);
    return;
  }
  // Kept so that a later change can stop this routine.
  _loadRoutine = StartRoutine(LoadRoutine(sceneName));
}

Routine SceneManager::LoadRoutine(SceneName sceneName) {
  std::shared_ptr<SceneLoadOperation> op = Engine::Current().LoadSceneAsync(SceneNameText(sceneName));
  // A load refused at once ends here, before a progress event is raised.
  if (op->failed) {
    Log::Error("scene change to '{}' failed: {}", SceneNameText(sceneName), op->error);
    OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Failed, sceneName);
    co_return;
  }
  while (!op->isDone) {
    // Raised before each wait, so a load already done reports no progress, and listeners need not
    // see 1 before the end event.
    OnSceneLoadPercentChangedEvent.Invoke(op->progress);
    co_await NextFrame();
  }
  // A load the engine accepted can still fail while it builds the scene; that is a failure, not a success.
  if (op->failed) {
    Log::Error("scene change to '{}' failed: {}", SceneNameText(sceneName), op->error);
    OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Failed, sceneName);
    co_return;
  }
  OnSceneLoadEndedEvent.Invoke(LoadSceneResult::Success, sceneName);
}

}  // namespace sk
