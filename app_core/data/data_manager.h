// The persistent owner of the preference managers: the plain one, the hash-protected one, the typed
// DataContainer the game uses, and the registry of which manager each configured key belongs to. One per run
// (engine/core/persistent_singleton.h); a second manager changes nothing. Its creation builds everything from the
// settings in use (AppCoreSettings::Instance()), however it was made; created after the JsonManager, whose
// converter both managers share.
#pragma once

#include "app_core/data/data_container.h"
#include "app_core/data/default_prefs_manager.h"
#include "app_core/data/editor_prefs_key.h"
#include "app_core/data/encrypted_prefs.h"
#include "engine/core/component.h"
#include "engine/core/persistent_singleton.h"

#include <map>
#include <memory>
#include <vector>

namespace sk {

class IDataManager {
 public:
  virtual ~IDataManager() = default;
  virtual IPrefsManager* EncryptedPrefsManager() const = 0;
  virtual IPrefsManager* GetDefaultPrefsManager() const = 0;
  virtual DataContainer* GetDataContainer() const = 0;
};

class DataManager final : public Behaviour, public IDataManager {
  SK_COMPONENT(DataManager)

 public:
  // Null until a manager is created, and again once it is destroyed.
  static IDataManager* Instance() { return PersistentSingleton<DataManager>::Get(); }

  // False on a second manager, which builds nothing.
  bool IsConfigured() const { return defaultPrefsManager_ != nullptr; }

  IPrefsManager* EncryptedPrefsManager() const override { return encryptedPrefsManager_.get(); }
  IPrefsManager* GetDefaultPrefsManager() const override { return defaultPrefsManager_.get(); }
  DataContainer* GetDataContainer() const override { return dataContainer_.get(); }
  const IJsonConverter* DefaultJsonConverter() const { return defaultJsonConverter_.Get(); }

  // Open: the plain manager; Encrypted: the hash-protected one; anything else: null.
  IPrefsManager* GetManager(PrefsContainerType prefsContainerType) const;
  // The manager registered for the key; null when it is not registered.
  IPrefsManager* GetManager(PrefsKey prefsKey) const;
  const std::map<PrefsKey, IPrefsManager*>& KeyManagers() const { return _keyManagers; }

  // The managers over the JSON manager's converter, the container, then the key registry from the
  // settings' GetPrefsKeys(). A key name that is not a PrefsKey, or a key listed twice, stops the registry
  // there with an error line; the keys before it stay registered.
  void OnCreate() override;

 private:
  void Build(const std::vector<EditorPrefsKey>& prefsKeys, EncryptedPrefsSettings encryption);

  std::map<PrefsKey, IPrefsManager*> _keyManagers;
  JsonConverterRef defaultJsonConverter_;
  std::unique_ptr<EncryptedPrefs> encryptedPrefsManager_;
  std::unique_ptr<DefaultPrefsManager> defaultPrefsManager_;
  std::unique_ptr<DataContainer> dataContainer_;
};

}  // namespace sk
