// Settings put in use for a while, as a run's settings asset would be: a copy of the settings in use (or of
// the defaults when none are loaded yet) with the JSON converter and the project's own preference keys
// replaced. Managers made while it lives set themselves up from it, as they do from the asset; what was in
// use before comes back when it ends (nothing loaded stays nothing loaded, so no test fixes which settings
// a later run loads).
#pragma once

#include "app_core/data/json_client.h"
#include "app_core/settings/app_core_settings.h"

#include <memory>
#include <utility>
#include <vector>

namespace sk::test {

class SettingsInUse {
 public:
  explicit SettingsInUse(JsonClient* jsonClient, std::vector<EditorPrefsKey> customPrefsKeys = {})
      : previous_(AppCoreSettings::IsLoaded() ? AppCoreSettings::Shared() : nullptr) {
    auto settings = previous_ ? std::make_shared<AppCoreSettings>(*previous_) : std::make_shared<AppCoreSettings>();
    settings->jsonClient = TemplateComponent<JsonClient>(jsonClient);
    settings->customPrefsKeys = std::move(customPrefsKeys);
    AppCoreSettings::SetInstance(std::move(settings));
  }
  ~SettingsInUse() { AppCoreSettings::SetInstance(previous_); }
  SettingsInUse(const SettingsInUse&) = delete;
  SettingsInUse& operator=(const SettingsInUse&) = delete;

  AppCoreSettings& Settings() { return AppCoreSettings::Instance(); }

 private:
  std::shared_ptr<AppCoreSettings> previous_;
};

}  // namespace sk::test
