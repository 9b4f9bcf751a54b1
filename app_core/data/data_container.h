// The typed values the game reads and writes: the two audio volumes, money and the level counter. They always
// go through the plain manager, whatever the key registry says, with 1.0, 1.0, 0 and 0 when nothing is stored.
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

 private:
  IDataManager* _dataManager;
};

}  // namespace sk
