/*
 * Keeps one process-wide settings object, loaded from resources on first use or put in place by
 * SetInstance. The accessors share the static pointer inside Loaded().
 */
#include "app_core/settings/app_core_settings.h"

#include "engine/core/log.h"
#include "engine/serial/assets.h"
#include "engine/serial/resources.h"

#include <filesystem>

namespace sk {
namespace {
std::shared_ptr<AppCoreSettings>& Loaded() {
  static std::shared_ptr<AppCoreSettings> s;
  return s;
}
}  // namespace

template <class T>
std::shared_ptr<T> LoadOrCreateAsset(const std::string& assetPath, const std::string& resourcesPath) {
  // With the error code, a failed existence check does not throw; it counts as no file and gives
  // the defaults silently.
  std::error_code ec;
  if (std::filesystem::exists(Assets::FullPath("Resources/" + resourcesPath + ".json"), ec)) {
    std::string error;
    if (auto loaded = Resources::Load<T>(resourcesPath, &error)) return loaded;
    // A damaged settings file must not stop the game: its error line is written and the defaults serve.
    Log::Error("{}; the default settings are used", error);
  }
  auto fresh = std::make_shared<T>();
  if (!fresh)
    throw std::runtime_error("Resources object of type '" + std::string(typeid(T).name()) +
                             "' doesn't exist at path '" + resourcesPath + "'");
  return fresh;
}

// The template's body is in this source file, so another settings type needs its own line here.
template std::shared_ptr<AppCoreSettings> LoadOrCreateAsset<AppCoreSettings>(const std::string&, const std::string&);

std::shared_ptr<AppCoreSettings> AppCoreSettings::Shared() {
  if (!Loaded()) Loaded() = LoadOrCreateAsset<AppCoreSettings>(SettingsAssetPath(), ResourcesPath());
  return Loaded();
}

AppCoreSettings& AppCoreSettings::Instance() { return *Shared(); }

bool AppCoreSettings::IsLoaded() { return Loaded() != nullptr; }

// A null pointer makes the next Shared() load again. A reference from Instance() stays valid after
// the swap only while a shared pointer still holds the old object.
void AppCoreSettings::SetInstance(std::shared_ptr<AppCoreSettings> settings) { Loaded() = std::move(settings); }

}  // namespace sk
