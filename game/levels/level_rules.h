// What a level file may say: the prefabs it may place, the fields of each it may set (component, field, kind,
// unit, default, range) and the bounds of a placement. One table, read by the level reader to check a file
// before anything is built, so a designer's mistake is named rather than turned into odd play.
#pragma once

#include "engine/serial/json_utility.h"

#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class LevelValueKind { Number, Integer, Bool, Enum, EnumList, OffsetList };

struct LevelField {
  std::string component;
  std::string field;
  LevelValueKind kind = LevelValueKind::Number;
  double min = 0;  // numbers and integers; for lists, each number of an offset
  double max = 0;
  std::vector<std::string> names;  // Enum, EnumList: the allowed members
  size_t minCount = 0;             // lists
  size_t maxCount = 0;
};

struct LevelPrefab {
  std::string name;
  std::vector<LevelField> fields;
};

// Where placements may stand, in metres from the middle of the start line (x across, y up, z along).
struct LevelBounds {
  static constexpr double kHalfWidth = 11;  // the beach's edges stand at x = +-12
  static constexpr double kMinY = -1, kMaxY = 10;
  static constexpr double kMinZ = -20, kMaxZ = 1000;
  static constexpr double kMaxAngle = 360;
  static constexpr double kMinScale = 0.1, kMaxScale = 20;
};

// The prefab that ends a level; exactly one per level, ahead of the start line.
inline constexpr std::string_view kFinishPrefab = "Finish";
// Decoration: any prefab below this folder may be placed, with no fields.
inline constexpr std::string_view kSceneryFolder = "scenery/";

// The standard prefabs a level may place, in the order the documentation lists them.
const std::vector<LevelPrefab>& LevelPrefabs();
// The entry for a prefab name; scenery names get an entry without fields (the file must exist). Null when
// the name is not one a level may place.
const LevelPrefab* FindLevelPrefab(std::string_view name);
// Names a level may place, for messages.
std::string LevelPrefabNames();

// Empty when the value suits the field, else why not ("must be from 0.1 to 10, got 12").
std::string CheckLevelValue(const LevelField& field, const Json& value);

}  // namespace sk
