// The framework's single entry point for switching scenes, by SceneName. Every change announces its start
// and its end; an asynchronous change reports the load's progress (0 to 1) once a frame while it runs. A new
// change after an asynchronous one first ends the old one with Interrupted, naming the new scene.
#pragma once

#include "app_core/scenes/scene_name.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"

#include <memory>
#include <string>

namespace sk {

enum class LoadSceneResult : int32_t { Success = 0, Failed = 1, Interrupted = 2 };

class ISceneManager {
 public:
  virtual ~ISceneManager() = default;
  // Throws std::runtime_error when the active scene's name is not a SceneName.
  virtual SceneName CurrentScene() const = 0;
  virtual void ChangeScene(SceneName sceneName, bool async = true) = 0;
  // Throws std::invalid_argument, before anything is raised or loaded, for a text that is not a SceneName.
  virtual void ChangeScene(const std::string& sceneName, bool async = true) = 0;
  Event<SceneName> OnSceneLoadStartedEvent;
  Event<float> OnSceneLoadPercentChangedEvent;
  Event<LoadSceneResult, SceneName> OnSceneLoadEndedEvent;
};

class SceneManager : public Behaviour, public ISceneManager {
  SK_COMPONENT(SceneManager)
 public:
  static ISceneManager* Instance();

  SceneName CurrentScene() const override;
  void ChangeScene(SceneName sceneName, bool async = true) override;
  void ChangeScene(const std::string& sceneName, bool async = true) override;

  void OnCreate() override;

 private:
  Routine LoadRoutine(SceneName sceneName);
  RoutineHandle _loadRoutine;
};

}  // namespace sk

SK_ENUM(sk::LoadSceneResult, Success, Failed, Interrupted)
