// The framework's settings asset, loaded once from the resources path "AppCoreSettings": which optional
// managers exist, the start-up services, the JSON converter, the haptics back-end, the project's own
// preference keys and the first game scene. Without the resource a settings object with the defaults below
// is used silently.
#pragma once

#include "app_core/data/editor_prefs_key.h"
#include "app_core/data/encrypted_prefs.h"
#include "app_core/data/json_client.h"
#include "app_core/scenes/scene_name.h"
#include "app_core/settings/network_probe_settings.h"
#include "app_core/settings/service_initializer.h"
#include "app_core/settings/taptic_client.h"
#include "app_core/settings/template_component.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class AppCoreSettings {
 public:
  bool firstSceneConditionEnabled = false;
  TemplateComponent<BaseSceneLoadCondition> firstSceneLoadCondition;
  SceneName firstSceneToLoad = SceneName::InitScene;
  std::vector<std::string> sceneEnums;
  bool networkManagerEnabled = true;
  bool inputManagerEnabled = true;
  bool frameHelpersEnabled = false;
  std::vector<TemplateComponent<ServiceInitializer>> serviceInitializers;
  TemplateComponent<JsonClient> jsonClient;
  bool tapticEnabled = false;
  TemplateComponent<TapticClient> tapticClient;
  std::vector<std::string> sceneNames;
  std::vector<EditorPrefsKey> customPrefsKeys;
  // The secret texts of the hash-protected preferences; never change them once a game has stored data.
  // Without them (none on construction) the protected preferences are off.
  EncryptedPrefsSettings encryptedPrefs;
  // The host the connectivity monitor probes, and how.
  NetworkProbeSettings networkProbe;

  // The two volume keys, then the project's own, in a new list.
  std::vector<EditorPrefsKey> GetPrefsKeys() const { return sk::GetPrefsKeys(customPrefsKeys); }

  // Loaded on first use and kept for the run.
  static AppCoreSettings& Instance();
  static std::shared_ptr<AppCoreSettings> Shared();
  static void SetInstance(std::shared_ptr<AppCoreSettings> settings);
  // Whether settings are in use yet (loaded or set), without loading them.
  static bool IsLoaded();
  static const char* SettingsAssetPath() { return "Assets/Resources/AppCoreSettings.asset"; }
  static const char* ResourcesPath() { return "AppCoreSettings"; }

  void Reflect(FieldVisitor& v) {
    v.Field("firstSceneConditionEnabled", firstSceneConditionEnabled);
    v.Field("firstSceneLoadCondition", firstSceneLoadCondition);
    v.Field("firstSceneToLoad", firstSceneToLoad);
    v.Field("sceneEnums", sceneEnums);
    v.Field("networkManagerEnabled", networkManagerEnabled);
    v.Field("inputManagerEnabled", inputManagerEnabled);
    v.Field("frameHelpersEnabled", frameHelpersEnabled);
    v.Field("serviceInitializers", serviceInitializers);
    v.Field("jsonClient", jsonClient);
    v.Field("tapticEnabled", tapticEnabled);
    v.Field("tapticClient", tapticClient);
    v.Field("sceneNames", sceneNames);
    v.Field("customPrefsKeys", customPrefsKeys);
    v.Field("encryptedPrefs", encryptedPrefs);
    v.Field("networkProbe", networkProbe);
  }
};

// Loads a settings object of type T from the resources, or makes one with its defaults.
template <class T>
std::shared_ptr<T> LoadOrCreateAsset(const std::string& assetPath, const std::string& resourcesPath);

}  // namespace sk
