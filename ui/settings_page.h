// The settings page: the master and music volumes in steps of a tenth, and the player's sound and vibration
// switches. Every change applies at once and is kept across runs (the volumes by the audio settings
// manager, the switches as stored values of their own); the page shows the values in force each time it is
// shown. Without the framework's audio or data managers a control changes nothing and its value reads as
// it would on a first run.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sk {

class UiText;

class SettingsPage final : public Behaviour {
  SK_COMPONENT(SettingsPage)

 public:
  static constexpr float kVolumeStep = 0.1f;

  static float MasterVolume();
  static float MusicVolume();
  static bool SoundOn();
  static bool VibrationOn();
  // Volumes are clamped to 0..1 and kept on whole tenths, so steps never drift.
  static void SetMasterVolume(float volume);
  static void SetMusicVolume(float volume);
  static void SetSoundOn(bool on);
  static void SetVibrationOn(bool on);

  void MasterDown() {
    SetMasterVolume(MasterVolume() - kVolumeStep);
    Refresh();
  }
  void MasterUp() {
    SetMasterVolume(MasterVolume() + kVolumeStep);
    Refresh();
  }
  void MusicDown() {
    SetMusicVolume(MusicVolume() - kVolumeStep);
    Refresh();
  }
  void MusicUp() {
    SetMusicVolume(MusicVolume() + kVolumeStep);
    Refresh();
  }
  void ToggleSound() {
    SetSoundOn(!SoundOn());
    Refresh();
  }
  void ToggleVibration() {
    SetVibrationOn(!VibrationOn());
    Refresh();
  }
  // Writes the values in force into the page's texts.
  void Refresh();

  void OnEnable() override { Refresh(); }
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<UiText> _masterValue;
  Ref<UiText> _musicValue;
  Ref<UiText> _soundValue;
  Ref<UiText> _vibrationValue;
};

}  // namespace sk
