// The start-up of a run: once per run of the application it reads the settings, asks for 60 frames per
// second, creates the framework's managers in their fixed order (each on its own object, kept across loads by
// the manager itself), starts copies of the configured services, polls them at the end of every frame until
// all have loaded, then asks the scene manager for the first game scene.
#pragma once

#include "app_core/settings/service_initializer.h"
#include "engine/core/component.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class AppCoreSettings;

class Initializer : public Behaviour {
  SK_COMPONENT(Initializer)
 public:
  void OnCreate() override;

  // The managers in the order they are made, with the settings flag that turns each on (null: always).
  struct ManagerSlot {
    const char* objectName;
    const char* typeName;
    bool AppCoreSettings::*flag;
  };
  static const std::vector<ManagerSlot>& ManagerOrder();

  static bool IsInitialized() { return _isInitialized; }

  // Where the preferences live. The game's executable asks for the file in the data folder before its first
  // scene loads; otherwise (tests, tools) the store in use is kept, an in-memory one unless someone set one.
  static void UseStoreInDataDir(bool inDataDir) { storeInDataDir_ = inDataDir; }
  static bool UsesStoreInDataDir() { return storeInDataDir_; }
  // Closes the store the start-up opened (its pending changes are written); the in-memory store serves again.
  static void CloseRunStore();
  // A new run of the application, for tests that boot more than once in one process.
  static void ResetForNewRun() { _isInitialized = false; }

 private:
  Routine LoadRoutine(std::shared_ptr<const AppCoreSettings> settings);
  void CreateManagers(const AppCoreSettings& settings);
  static void OpenPrefsStore();
  static inline bool _isInitialized = false;
  static inline bool storeInDataDir_ = false;
};

}  // namespace sk
