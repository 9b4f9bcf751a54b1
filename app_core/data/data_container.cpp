/*
 * Ties each typed value to one PrefsKey and forwards it to the plain manager. That manager is
 * fetched from the data manager on every call and nothing is cached here, so a read reflects what
 * the store holds now. The data manager must outlive this object and have built its plain manager
 * before the first call, as neither pointer is checked.
 */
#include "app_core/data/data_container.h"

#include "app_core/data/data_manager.h"

namespace sk {

// The fallback of 1.0 repeats the default that GetPrefsKeys lists for this key. Nothing links the
// two, so a change belongs in both places; the same holds for the music volume.
float DataContainer::GetMasterVolume() const {
  return _dataManager->GetDefaultPrefsManager()->GetFloat(PrefsKey::MasterVolume, 1.0f);
}
void DataContainer::SetMasterVolume(float value) {
  _dataManager->GetDefaultPrefsManager()->SetFloat(PrefsKey::MasterVolume, value);
}
float DataContainer::GetMusicVolume() const {
  return _dataManager->GetDefaultPrefsManager()->GetFloat(PrefsKey::MusicVolume, 1.0f);
}
void DataContainer::SetMusicVolume(float value) {
  _dataManager->GetDefaultPrefsManager()->SetFloat(PrefsKey::MusicVolume, value);
}
int DataContainer::GetMoney() const { return _dataManager->GetDefaultPrefsManager()->GetInt(PrefsKey::Money, 0); }
void DataContainer::SetMoney(int value) { _dataManager->GetDefaultPrefsManager()->SetInt(PrefsKey::Money, value); }
// A result of 0 can mean a stored 0 or no entry at all; HasLevel tells the two apart.
int DataContainer::GetLevel() const { return _dataManager->GetDefaultPrefsManager()->GetInt(PrefsKey::Level, 0); }
void DataContainer::SetLevel(int value) { _dataManager->GetDefaultPrefsManager()->SetInt(PrefsKey::Level, value); }
bool DataContainer::HasLevel() const { return _dataManager->GetDefaultPrefsManager()->HasKey(PrefsKey::Level); }
std::optional<std::string> DataContainer::GetLevelReached() const {
  IPrefsManager* prefs = _dataManager->GetDefaultPrefsManager();
  // Presence is checked first because the empty fallback below would look the same as a stored
  // empty text.
  if (!prefs->HasKey(PrefsKey::LevelReached)) return std::nullopt;
  return prefs->GetString(PrefsKey::LevelReached, "");
}
void DataContainer::SetLevelReached(const std::string& text) {
  _dataManager->GetDefaultPrefsManager()->SetString(PrefsKey::LevelReached, text);
}

// Switches are kept as integers, so a stored 2 also reads as on, while the setter writes just 1 or
// 0.
bool DataContainer::GetSoundOn() const { return _dataManager->GetDefaultPrefsManager()->GetInt(PrefsKey::SoundOn, 1) != 0; }
void DataContainer::SetSoundOn(bool on) { _dataManager->GetDefaultPrefsManager()->SetInt(PrefsKey::SoundOn, on ? 1 : 0); }
bool DataContainer::GetVibrationOn() const {
  return _dataManager->GetDefaultPrefsManager()->GetInt(PrefsKey::VibrationOn, 1) != 0;
}
void DataContainer::SetVibrationOn(bool on) {
  _dataManager->GetDefaultPrefsManager()->SetInt(PrefsKey::VibrationOn, on ? 1 : 0);
}

}  // namespace sk
