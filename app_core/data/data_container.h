// The typed values the game reads and writes: the two audio volumes, money, the level counter and the
// player's sound and vibration switches. They always go through the plain manager, whatever the key registry
// says, with 1.0, 1.0, 0, 0, on and on when nothing is stored (a switch reads on unless 0 is stored).
#pragma once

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
  bool GetSoundOn() const;
  void SetSoundOn(bool on);
  bool GetVibrationOn() const;
  void SetVibrationOn(bool on);

 private:
  IDataManager* _dataManager;
};

}  // namespace sk
