// The global audio level, applied by every stream on top of its own and its group's, and the keeper of the
// two volumes that last between runs: the master volume (this level's) and the music volume (the "Music"
// group's). Both are restored at creation without being written back, then every volume write or tween step
// on either level is stored at once; the preference store folds a frame's writes into one transaction.
// Mute and pause are never stored, except for the player's sound switch (SetSoundOn): a run whose stored
// switch is off starts with this level muted. One per run, kept across loads; made after the data manager and the
// group registry.
#pragma once

#include "app_core/audio/audio_settings_layer.h"
#include "engine/core/component.h"

namespace sk {

class DataContainer;

class IAudioSettingsManager : public IAudioSettingsContainer {};

class AudioSettingsManager final : public Behaviour, public IAudioSettingsManager {
  SK_COMPONENT(AudioSettingsManager)
 public:
  // The live manager, or null.
  static IAudioSettingsManager* Instance();
  // The global layer of the live manager, or null.
  static AudioSettingsLayer* GlobalLayer();

  AudioSettingsLayer& Settings() override { return _settings; }
  // The player's sound switch: off mutes this level and is stored; on unmutes it (also a --mute).
  bool SoundOn() const { return !_settings.GetMute(); }
  void SetSoundOn(bool on);
  // The live manager as itself, or null.
  static AudioSettingsManager* Live();

  void OnCreate() override;

 private:
  // The container of the live data manager; null (with one warning per manager) when there is none.
  DataContainer* Data();
  void OnMasterVolumeChanged(float volume);
  void OnMusicVolumeChanged(float volume);

  AudioSettingsLayer _settings;
  bool warnedNoData_ = false;
};

}  // namespace sk
