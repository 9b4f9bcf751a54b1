// The typed values the game reads and writes: the two audio volumes, money, the level counter with the text
// that names the level it stands for, and the player's sound and vibration switches. They always go through
// the plain manager, whatever the key registry says, with 1.0, 1.0, 0, 0, nothing, on and on when nothing is
// stored (a switch reads on unless 0 is stored).
#pragma once

#include <optional>
#include <string>

namespace sk {

class IDataManager;

class DataContainer {
 public:
  explicit DataContainer(IDataManager& dataManager) : _dataManager(&dataManager) {}

  float GetMasterVolume() const;
  void SetMasterVolume(float value);
  float GetMusicVolume() const;
  void SetMusicVolume(float value);
  int GetMoney() const;
  void SetMoney(int value);
  int GetLevel() const;
  void SetLevel(int value);
  // False on a first run: no counter was ever written.
  bool HasLevel() const;
  // Nothing when absent; the stored text as it stands otherwise, also an empty one, and an empty text when
  // the key holds a number (a damaged or edited store), so the reader can tell "absent" from "unreadable".
  std::optional<std::string> GetLevelReached() const;
  void SetLevelReached(const std::string& text);
  bool GetSoundOn() const;
  void SetSoundOn(bool on);
  bool GetVibrationOn() const;
  void SetVibrationOn(bool on);

 private:
  IDataManager* _dataManager;
};

}  // namespace sk
