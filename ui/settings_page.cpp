/*
 * Reads and writes the four settings straight through the audio and data managers, so the page
 * keeps no values of its own. A button reads the value in force, sets the changed one and calls
 * Refresh, which reads all four again; the texts thus show what the managers hold, not what was
 * asked for. Managers are looked up on each call, never cached.
 */
#include "ui/settings_page.h"

#include "app_core/audio/audio_container_extensions.h"
#include "app_core/audio/audio_group.h"
#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/data/data_container.h"
#include "app_core/data/data_manager.h"
#include "engine/ui/ui_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

SK_REGISTER_COMPONENT(SettingsPage)

namespace {

// Clamps, then rounds to the nearest tenth: 0.64 becomes 0.6 and 1.1 becomes 1. NaN and both
// infinities give full volume, since clamping and rounding would leave NaN as it is.
float Tenths(float volume) {
  if (!std::isfinite(volume)) return 1.0f;
  return std::round(std::clamp(volume, 0.0f, 1.0f) * 10.0f) / 10.0f;
}

// A missing manager gives null, so callers have one pointer to test.
IAudioGroup* Music() {
  IAudioGroupManager* groups = AudioGroupManager::Instance();
  return groups ? groups->MusicGroup() : nullptr;
}

DataContainer* Data() {
  IDataManager* data = DataManager::Instance();
  return data ? data->GetDataContainer() : nullptr;
}

// Rounds to the nearest whole percent: 0.256 shows as 26%, where a plain cast would give 25%.
std::string Percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%"; }

void Show(const Ref<UiText>& text, const std::string& value) {
  if (UiText* t = text.Get()) t->SetText(value);
}

}  // namespace

float SettingsPage::MasterVolume() {
  AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer();
  return global ? global->GetVolume() : 1.0f;
}

float SettingsPage::MusicVolume() {
  IAudioGroup* music = Music();
  return music ? music->Settings().GetVolume() : 1.0f;
}

bool SettingsPage::SoundOn() {
  AudioSettingsManager* audio = AudioSettingsManager::Live();
  return audio ? audio->SoundOn() : true;
}

bool SettingsPage::VibrationOn() {
  DataContainer* data = Data();
  return data ? data->GetVibrationOn() : true;
}

// A step down from 0 asks for -0.1 and is clamped back to 0, so the buttons need no limits of
// their own.
void SettingsPage::SetMasterVolume(float volume) {
  if (AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer()) global->SetVolume(Tenths(volume));
}

void SettingsPage::SetMusicVolume(float volume) {
  if (IAudioGroup* music = Music()) AudioContainerExtensions::SetVolume(music, Tenths(volume));
}

// With no live manager nothing is stored, and the Refresh that follows in ToggleSound shows ON
// again.
void SettingsPage::SetSoundOn(bool on) {
  if (AudioSettingsManager* audio = AudioSettingsManager::Live()) audio->SetSoundOn(on);
}

void SettingsPage::SetVibrationOn(bool on) {
  if (DataContainer* data = Data()) data->SetVibrationOn(on);
}

void SettingsPage::Refresh() {
  Show(_masterValue, Percent(MasterVolume()));
  Show(_musicValue, Percent(MusicVolume()));
  Show(_soundValue, SoundOn() ? "ON" : "OFF");
  Show(_vibrationValue, VibrationOn() ? "ON" : "OFF");
}

void SettingsPage::Reflect(FieldVisitor& v) {
  v.Field("_masterValue", _masterValue);
  v.Field("_musicValue", _musicValue);
  v.Field("_soundValue", _soundValue);
  v.Field("_vibrationValue", _vibrationValue);
  v.Method("MasterDown", &SettingsPage::MasterDown);
  v.Method("MasterUp", &SettingsPage::MasterUp);
  v.Method("MusicDown", &SettingsPage::MusicDown);
  v.Method("MusicUp", &SettingsPage::MusicUp);
  v.Method("ToggleSound", &SettingsPage::ToggleSound);
  v.Method("ToggleVibration", &SettingsPage::ToggleVibration);
}

}  // namespace sk
