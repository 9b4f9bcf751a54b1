// Settings put in use for a while, as a run's settings asset would be: a copy of the settings in use (or of
// the defaults when none are loaded yet) with the JSON converter and the project's own preference keys
// replaced. Managers made while it lives set themselves up from it, as they do from the asset; what was in
// use before comes back when it ends (nothing loaded stays nothing loaded, so no test fixes which settings
// a later run loads). Settings without the hash texts get the tests' own, so protected keys work.
#pragma once

#include "app_core/data/encrypted_prefs.h"
#include "app_core/data/json_client.h"
#include "app_core/settings/app_core_settings.h"

#include <memory>
#include <utility>
#include <vector>

namespace sk::test {

// Secret texts for tests, of the shape the settings asset gives: 20 characters and ten of 8. Not the
// game's: hashes made with these do not pass in the game.
inline EncryptedPrefsSettings TestSecretTexts() {
  EncryptedPrefsSettings s;
  s.privateKey = "tests-private-text20";
  s.keys = {"tkey0000", "tkey1111", "tkey2222", "tkey3333", "tkey4444",
            "tkey5555", "tkey6666", "tkey7777", "tkey8888", "tkey9999"};
  return s;
}

class SettingsInUse {
 public:
  explicit SettingsInUse(JsonClient* jsonClient, std::vector<EditorPrefsKey> customPrefsKeys = {})
      : previous_(AppCoreSettings::IsLoaded() ? AppCoreSettings::Shared() : nullptr) {
    auto settings = previous_ ? std::make_shared<AppCoreSettings>(*previous_) : std::make_shared<AppCoreSettings>();
    settings->jsonClient = TemplateComponent<JsonClient>(jsonClient);
    settings->customPrefsKeys = std::move(customPrefsKeys);
    if (settings->encryptedPrefs == EncryptedPrefsSettings{}) settings->encryptedPrefs = TestSecretTexts();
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
