// The audio managers as the bootstrap makes them, over an in-memory preference store that writes back at
// the end of each frame: time manager, JSON and data managers, group registry, global settings, stream pool.
#pragma once

#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/audio/audio_stream.h"
#include "app_core/audio/audio_stream_manager.h"
#include "app_core/data/data_manager.h"
#include "app_core/data/json_client.h"
#include "app_core/data/json_manager.h"
#include "app_core/pools/pool.h"
#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs_backend.h"
#include "engine/prefs/prefs_store.h"
#include "tests/app_core/data/settings_in_use.h"

#include <memory>
#include <string>
#include <vector>

namespace sk::test {

// Builds an engine whose preferences sit over a memory backend that a test can seed and inspect,
// then adds the managers, each on an object of its own. Order matters: the store is made the
// global instance and attached to the engine before the first manager exists, and the settings
// naming the JSON client are put in use before the JSON manager is created. The audio managers
// come last, either from the constructor or from a later call by the test. After that, Frames
// moves the engine on.
struct AudioRig {
  // Entries as a previous run left them.
  explicit AudioRig(std::vector<PrefsEntry> stored = {}, bool withManagers = true) {
    auto backendOwned = std::make_unique<MemoryPrefsBackend>(std::move(stored));
    // Taken before ownership moves into the store; the pointer is good for as long as the store
    // lives.
    backend = backendOwned.get();
    store = std::make_unique<PrefsStore>(std::move(backendOwned));
    PrefsStore::SetInstance(store.get());
    store->AttachTo(engine);
    jsonTemplate = SceneObject::CreateDetached("JsonClient");
    auto* client = jsonTemplate->AddComponent<LibraryJsonClient>();
    engine.CreateObject("TimeManager")->AddComponent<TimeManager>();
    // Lives until the constructor returns, so it also covers audio managers made here, but not
    // those made by a later call to MakeAudioManagers.
    SettingsInUse settingsInUse(client);
    engine.CreateObject("JsonManager")->AddComponent<JsonManager>();
    engine.CreateObject("DataManager")->AddComponent<DataManager>();
    if (withManagers) MakeAudioManagers();
  }
  // The store is destroyed before the engine that holds the managers, so the global pointer is
  // cleared ahead of both.
  ~AudioRig() { PrefsStore::SetInstance(nullptr); }

  // Music, Default, Global and StreamPool dereference the pointers set here. With withManagers
  // false they must wait until this has run.
  void MakeAudioManagers() {
    groups = engine.CreateObject("AudioGroupManager")->AddComponent<AudioGroupManager>();
    settings = engine.CreateObject("AudioSettingsManager")->AddComponent<AudioSettingsManager>();
    streams = engine.CreateObject("AudioStreamManager")->AddComponent<AudioStreamManager>();
  }

  AudioGroup& Music() { return *static_cast<AudioGroup*>(groups->MusicGroup()); }
  AudioGroup& Default() { return *static_cast<AudioGroup*>(groups->DefaultGroup()); }
  AudioSettingsLayer& Global() { return settings->Settings(); }
  Pool& StreamPool() { return *streams->StreamPool(); }

  static Asset<SoundClip> Clip(const std::string& name, double seconds) {
    return Asset<SoundClip>({}, SoundClip::Silence(name, seconds));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }

  // Declared first and so destroyed last, after the store attached to it and the JSON template.
  Engine engine;
  MemoryPrefsBackend* backend = nullptr;
  std::unique_ptr<PrefsStore> store;
  std::unique_ptr<SceneObject> jsonTemplate;
  AudioGroupManager* groups = nullptr;
  AudioSettingsManager* settings = nullptr;
  AudioStreamManager* streams = nullptr;
};

}  // namespace sk::test
