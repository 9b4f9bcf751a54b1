/*
 * Boots the run in two stages: OnCreate does the work that needs no waiting, and LoadRoutine
 * spreads the wait for the services over frames before it asks for a scene. A static flag lets one
 * Initializer through per run. The preference store sits in a function-local static, so it
 * outlives the Initializer and serves a later boot in the same process.
 */
#include "app_core/bootstrap/initializer.h"

#include "app_core/data/data_manager.h"
#include "app_core/data/json_manager.h"
#include "app_core/scenes/scene_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs_store.h"

namespace sk {

SK_REGISTER_COMPONENT(Initializer)

namespace {

// The store of the run: opened once, kept until the process ends, which writes back what is pending.
std::unique_ptr<PrefsStore>& RunStore() {
  static std::unique_ptr<PrefsStore> store;
  return store;
}

}  // namespace

const std::vector<Initializer::ManagerSlot>& Initializer::ManagerOrder() {
  // Later managers rely on earlier ones: the data manager takes the JSON manager's converter, the audio
  // groups follow the time manager's pause, the audio settings read the music group and the stored volumes.
  static const std::vector<ManagerSlot> order = {
      {"TimeManager", "TimeManager", nullptr},
      {"JsonManager", "JsonManager", nullptr},
      {"DataManager", "DataManager", nullptr},
      {"SceneManager", "SceneManager", nullptr},
      {"AudioGroupManager", "AudioGroupManager", nullptr},
      {"AudioSettingsManager", "AudioSettingsManager", nullptr},
      {"AudioStreamManager", "AudioStreamManager", nullptr},
      {"InputController", "InputController", &AppCoreSettings::inputManagerEnabled},
      {"FrameHelpers", "FrameHelpers", &AppCoreSettings::frameHelpersEnabled},
      {"NetworkManager", "NetworkManager", &AppCoreSettings::networkManagerEnabled},
      {"TapticManager", "TapticManager", &AppCoreSettings::tapticEnabled},
  };
  return order;
}

void Initializer::OnCreate() {
  // A later Initializer removes its whole object, not just this component, so other components on
  // that object go with it.
  if (_isInitialized) {
    GetObject().SetActive(false);
    Destroy(&GetObject());
    return;
  }
  std::shared_ptr<const AppCoreSettings> settings = AppCoreSettings::Shared();
  _isInitialized = true;
  Time::SetTargetFrameRate(60);
  // The store must be in place before the managers are made, because the audio settings read the
  // stored volumes as they are created.
  OpenPrefsStore();
  CreateManagers(*settings);
  StartRoutine(LoadRoutine(settings));
}

void Initializer::CreateManagers(const AppCoreSettings& settings) {
  Engine& engine = Engine::Current();
  for (const ManagerSlot& slot : ManagerOrder()) {
    // The flag is a pointer to a bool member of the settings. TimeManager has null and is made
    // whatever the settings say; TapticManager is passed over when tapticEnabled is false.
    if (slot.flag && !(settings.*slot.flag)) continue;
    // The type is looked up by name at run time, so a build that lacks one manager still starts
    // with the others.
    const TypeInfo* type = TypeRegistry::Find(slot.typeName);
    if (!type) {
      Log::Warning("bootstrap: no manager type '{}' in this build; skipped", slot.typeName);
      continue;
    }
    // Each manager sets itself up from the settings in use as it is created.
    engine.CreateObject(slot.objectName)->AddComponent(*type);
  }
}

void Initializer::OpenPrefsStore() {
  if (!storeInDataDir_) return;
  auto& store = RunStore();
  // On a second boot in the same process the store is already open and is only attached again,
  // since the current engine may be a different one by then.
  if (!store) {
    store = PrefsStore::OpenInDataDir();
    PrefsStore::SetInstance(store.get());
  }
  store->AttachTo(Engine::Current());
}

// With no store open this does nothing. After it, the next OpenPrefsStore opens the store anew.
void Initializer::CloseRunStore() { RunStore().reset(); }

// The pointer is taken by value so that the coroutine shares ownership of the settings across
// every wait; OnCreate's own pointer is gone once it returns.
Routine Initializer::LoadRoutine(std::shared_ptr<const AppCoreSettings> shared) {
  const AppCoreSettings& settings = *shared;
  std::vector<Ref<ServiceInitializer>> running;
  for (const auto& entry : settings.serviceInitializers) {
    ServiceInitializer* templateService = entry.Get();
    if (!templateService) continue;
    // The configured service serves as a template: the copy is what gets started and later
    // destroyed, so the settings keep their own object.
    ServiceInitializer* copy = Instantiate(*templateService);
    if (!copy) continue;
    running.push_back(copy);
    copy->StartLoad(*this);
  }
  size_t count = running.size();
  for (;;) {
    // With no services to wait for, the loop ends before its first wait.
    if (count == 0) break;
    // The index advances only past a service that stays. If the service at 1 of three is done,
    // erasing it moves the one at 2 down to 1, count drops to 2, and index 1 is looked at again.
    for (size_t i = 0; i < count;) {
      ServiceInitializer* s = running[i].Get();
      // A service removed from outside can never report loaded; it no longer holds up the start.
      if (!s || s->IsLoaded()) {
        if (s && s->DestroyScriptInstance()) Destroy(s);
        if (s && s->DestroyObjectInstance()) Destroy(&s->GetObject());
        running.erase(running.begin() + static_cast<long>(i));
        --count;
        continue;
      }
      ++i;
    }
    co_await EndOfFrame();
  }
  SceneName scene = settings.firstSceneToLoad;
  if (settings.firstSceneConditionEnabled) {
    BaseSceneLoadCondition* condition = settings.firstSceneLoadCondition.Get();
    if (!condition) {
      Log::Error("bootstrap: the first-scene condition is on but no condition is set; no scene is loaded");
      co_return;
    }
    // A condition asks for the configured first scene by throwing SceneConditionFallback. That
    // handler has to stay ahead of the general one, which would end the start-up without a scene
    // if it caught the exception first.
    try {
      scene = condition->GetSceneName();
    } catch (const SceneConditionFallback&) {
      scene = settings.firstSceneToLoad;
    } catch (const std::exception& e) {
      Log::Error("bootstrap: the first-scene condition failed: {}; no scene is loaded", e.what());
      co_return;
    }
  }
  if (ISceneManager* m = SceneManager::Instance()) {
    m->ChangeScene(scene, true);
  } else {
    Log::Error("bootstrap: no scene manager; the first scene '{}' is not loaded", SceneNameText(scene));
  }
}

}  // namespace sk
