/*
 * Builds both preference managers over one converter, then the container over this object, and
 * last the table that routes keys to managers. The table holds plain pointers to managers owned by
 * the unique_ptr members, so it is valid only as long as they are. Lookup by container type does
 * not use the table and works even when registration stopped early.
 */
#include "app_core/data/data_manager.h"

#include "app_core/data/json_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sk {

SK_REGISTER_COMPONENT(DataManager)

void DataManager::OnCreate() {
  if (!PersistentSingleton<DataManager>::Claim(*this)) return;
  const AppCoreSettings& settings = AppCoreSettings::Instance();
  Build(settings.GetPrefsKeys(), settings.encryptedPrefs);
}

void DataManager::Build(const std::vector<EditorPrefsKey>& prefsKeys, EncryptedPrefsSettings encryption) {
  const IJsonConverter* converter = nullptr;
  if (JsonManager* json = JsonManager::Instance()) converter = json->GetJsonClient();
  // Building goes on with a null converter, since numbers and plain strings in the plain manager
  // do not need one.
  if (!converter)
    Log::Error("DataManager: no JSON converter (the JsonManager must exist and have a client first); "
               "object values cannot be stored");
  defaultJsonConverter_ = JsonConverterRef(converter);
  encryptedPrefsManager_ = std::make_unique<EncryptedPrefs>(converter, std::move(encryption));
  defaultPrefsManager_ = std::make_unique<DefaultPrefsManager>(converter);
  dataContainer_ = std::make_unique<DataContainer>(*this);
  // Old entries would point at the managers that were just replaced.
  _keyManagers.clear();

  for (size_t i = 0; i < prefsKeys.size(); ++i) {
    const EditorPrefsKey& entry = prefsKeys[i];
    PrefsKey key;
    if (!ParsePrefsKey(entry.name, key)) {
      Log::Error("DataManager: preference key '{}' (entry {}) is not a PrefsKey name (one of: {}); it and the "
                 "keys after it are not registered",
                 entry.name, i, EnumInfo<PrefsKey>::Table().Names());
      return;
    }
    // The two managers are different types, so both sides are cast to the interface to give the
    // conditional one common type.
    IPrefsManager* manager = entry.encrypted ? static_cast<IPrefsManager*>(encryptedPrefsManager_.get())
                                             : static_cast<IPrefsManager*>(defaultPrefsManager_.get());
    // The first registration wins, as emplace leaves an existing entry alone. If the project lists
    // MasterVolume again, the built-in entry stays, and that repeat and the keys behind it are
    // dropped.
    if (!_keyManagers.emplace(key, manager).second) {
      Log::Error("DataManager: preference key '{}' (entry {}) is registered twice; it and the keys after it are "
                 "not registered",
                 entry.name, i);
      return;
    }
  }
}

IPrefsManager* DataManager::GetManager(PrefsContainerType type) const {
  switch (type) {
    case PrefsContainerType::Open: return defaultPrefsManager_.get();
    case PrefsContainerType::Encrypted: return encryptedPrefsManager_.get();
  }
  // Reached when the type holds a number that neither case names, such as one cast from an
  // integer.
  return nullptr;
}

IPrefsManager* DataManager::GetManager(PrefsKey key) const {
  auto it = _keyManagers.find(key);
  return it == _keyManagers.end() ? nullptr : it->second;
}

}  // namespace sk
