/*
 * Restores the master and music volumes from the data container, then listens to both layers and
 * writes each later change back. Creation reads from the container into the layers; after that the
 * layers' volume events feed the container. Without a container the layers still work, starting at
 * volume 1, and nothing is stored.
 */
#include "app_core/audio/audio_settings_manager.h"

#include "app_core/audio/audio_container_extensions.h"
#include "app_core/audio/audio_group_manager.h"
#include "app_core/data/data_manager.h"
#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/log.h"

namespace sk {
SK_REGISTER_COMPONENT(AudioSettingsManager)

IAudioSettingsManager* AudioSettingsManager::Instance() { return PersistentSingleton<AudioSettingsManager>::Get(); }

AudioSettingsManager* AudioSettingsManager::Live() { return PersistentSingleton<AudioSettingsManager>::Get(); }

AudioSettingsLayer* AudioSettingsManager::GlobalLayer() {
  AudioSettingsManager* m = PersistentSingleton<AudioSettingsManager>::Get();
  return m ? &m->_settings : nullptr;
}

DataContainer* AudioSettingsManager::Data() {
  IDataManager* data = DataManager::Instance();
  DataContainer* container = data ? data->GetDataContainer() : nullptr;
  // The flag keeps later calls quiet; without it each step of a volume tween would log again.
  if (!container && !warnedNoData_) {
    warnedNoData_ = true;
    Log::Warning("AudioSettingsManager: no configured DataManager; the master and music volumes are neither "
                 "restored nor stored");
  }
  return container;
}

void AudioSettingsManager::OnCreate() {
  if (!PersistentSingleton<AudioSettingsManager>::Claim(*this)) return;

  IAudioGroupManager* groups = AudioGroupManager::Instance();
  IAudioGroup* music = groups ? groups->MusicGroup() : nullptr;
  DataContainer* data = Data();
  float musicVolume = data ? data->GetMusicVolume() : 1.0f;
  float masterVolume = data ? data->GetMasterVolume() : 1.0f;
  AudioContainerExtensions::SetVolume(music, musicVolume);
  _settings.SetVolume(masterVolume);
  // The player's sound switch is the one mute that lasts between runs.
  if (data && !data->GetSoundOn()) _settings.SetMute(true);

  // Subscribed only now, so the restore above writes nothing back.
  _settings.OnVolumeChanged.Subscribe(this, &AudioSettingsManager::OnMasterVolumeChanged);
  if (music) music->Settings().OnVolumeChanged.Subscribe(this, &AudioSettingsManager::OnMusicVolumeChanged);
}

void AudioSettingsManager::SetSoundOn(bool on) {
  // No handler here listens for mute, so the stored switch is written explicitly; the mute applies
  // even when there is no container.
  _settings.SetMute(!on);
  if (DataContainer* data = Data()) data->SetSoundOn(on);
}

void AudioSettingsManager::OnMasterVolumeChanged(float volume) {
  // A fade from 1 to 0 cut off at 0.3 leaves 0.3 stored, and the next run starts from that.
  if (DataContainer* data = Data()) data->SetMasterVolume(volume);
}

void AudioSettingsManager::OnMusicVolumeChanged(float volume) {
  if (DataContainer* data = Data()) data->SetMusicVolume(volume);
}

}  // namespace sk
