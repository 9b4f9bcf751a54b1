/*
 * Holds the table of placeable prefabs with their settable fields, and checks single JSON values
 * against it. A reader finds a prefab's entry by name, then passes each of its fields with the
 * value from the file to CheckLevelValue, which picks the check by the field's kind. All checks
 * return an empty string for a good value and a reason otherwise, so list checks can put the
 * element's index in front of an inner reason. Entries are handed out as pointers and stay in
 * place for the rest of the run.
 */
#include "game/levels/level_rules.h"

#include "engine/serial/assets.h"
#include "engine/serial/json.h"
#include "engine/serial/prefab.h"
#include "game/beach/equippable_point_type.h"
#include "game/beach/ice_tank.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace sk {

namespace {

// The names are read from the enum's own table, so a member added there is accepted in level files
// with no change here.
template <class E>
std::vector<std::string> MemberNames() {
  std::vector<std::string> out;
  for (const auto& [name, value] : EnumInfo<E>::Table().entries) out.push_back(name);
  return out;
}

// The two trailing zeros here and in the helpers below are the list counts, which are read for
// list kinds only.
LevelField Number(std::string component, std::string field, double min, double max) {
  return {std::move(component), std::move(field), LevelValueKind::Number, min, max, {}, 0, 0};
}
LevelField Integer(std::string component, std::string field, double min, double max) {
  return {std::move(component), std::move(field), LevelValueKind::Integer, min, max, {}, 0, 0};
}
LevelField Flag(std::string component, std::string field) {
  return {std::move(component), std::move(field), LevelValueKind::Bool, 0, 0, {}, 0, 0};
}
LevelField Choice(std::string component, std::string field, std::vector<std::string> names) {
  return {std::move(component), std::move(field), LevelValueKind::Enum, 0, 0, std::move(names), 0, 0};
}

std::vector<LevelPrefab> MakeTable() {
  const std::vector<std::string> points = MemberNames<EquippablePointType>();
  // One to five points; the zero range is not read for this kind.
  LevelField impactPoints{"Crab", "_impactPoints", LevelValueKind::EnumList, 0, 0, points, 1, 5};
  // One to eight offsets, each of their three numbers from -20 to 20.
  LevelField gullPath{"Seagull", "_movePointsOffsets", LevelValueKind::OffsetList, -20, 20, {}, 1, 8};
  return {
      {"OutfitItem", {Choice("EquippableItem", "_pointType", points)}},
      {"Shade", {}},
      {"Sunscreen", {Number("Sunscreen", "_tanReduceAmount", -1, 1), Number("Sunscreen", "_tanReduceDuration", 0.05, 10)}},
      {"IceTank",
       {Number("IceTank", "_tanDecreaseAmount", -1, 1), Number("IceTank", "_tanDecreaseDuration", 0.05, 10),
        Choice("IceTank", "_type", MemberNames<IceTankType>())}},
      {"Crab",
       {Flag("Crab", "_isStatic"), Number("Crab", "_moveRange", 0, 10), Number("Crab", "_moveSpeed", 0.1, 10),
        Flag("Crab", "_startRandom"), Flag("Crab", "_startLeft"), impactPoints}},
      {"Seagull", {gullPath, Number("Seagull", "_moveDuration", 0.5, 60)}},
      {std::string(kFinishPrefab),
       {Integer("FinishTrigger", "_equippedItemsForWin", 0, 5), Number("FinishTrigger", "_moveDuration", 0.1, 10)}},
  };
}

std::string Range(double min, double max) { return fmt::format("from {} to {}", min, max); }

// Both bounds are allowed. The finite check must come before the range check, because NaN compares
// false with both bounds and would pass. For a whole number from 0 to 5, 3.0 passes, 2.5 is
// refused as not whole, and 6 gives "must be from 0 to 5, got 6".
std::string CheckNumber(const Json& v, double min, double max, bool integer) {
  if (!v.is_number()) return fmt::format("expected {}, got {}", integer ? "a whole number" : "a number", JsonTypeName(v));
  const double d = v.get<double>();
  if (!std::isfinite(d)) return "expected a finite number";
  if (integer && std::floor(d) != d) return fmt::format("expected a whole number, got {}", d);
  if (d < min || d > max) return fmt::format("must be {}, got {}", Range(min, max), d);
  return {};
}

std::string CheckName(const Json& v, const std::vector<std::string>& names) {
  if (!v.is_string()) return fmt::format("expected one of {}, got {}", fmt::join(names, ", "), JsonTypeName(v));
  const std::string& s = v.get_ref<const std::string&>();
  for (const std::string& n : names)
    if (n == s) return {};
  return fmt::format("\"{}\" is not one of {}", s, fmt::join(names, ", "));
}

// List kinds run this first, so their loops can index the value knowing it is an array.
std::string CheckCount(const Json& v, size_t minCount, size_t maxCount, const char* what) {
  if (!v.is_array()) return fmt::format("expected a list of {}, got {}", what, JsonTypeName(v));
  if (v.size() < minCount || v.size() > maxCount)
    return fmt::format("must hold from {} to {} {}, holds {}", minCount, maxCount, what, v.size());
  return {};
}

}  // namespace

const std::vector<LevelPrefab>& LevelPrefabs() {
  static const std::vector<LevelPrefab> table = MakeTable();
  return table;
}

const LevelPrefab* FindLevelPrefab(std::string_view name) {
  for (const LevelPrefab& p : LevelPrefabs())
    if (p.name == name) return &p;
  // A name must be longer than the folder itself, so "scenery/" alone is refused. Two dots in a
  // row are refused anywhere, even inside a file name, and so are backslashes, which keeps a name
  // from climbing out of the folder.
  if (name.size() > kSceneryFolder.size() && name.substr(0, kSceneryFolder.size()) == kSceneryFolder &&
      name.find("..") == std::string_view::npos && name.find('\\') == std::string_view::npos) {
    // Entries are made once per name and kept: callers hold the pointer.
    static std::mutex mutex;
    // A map keeps its nodes where they are when others are added, so pointers given out earlier
    // stay valid; a growing vector would break them. The transparent comparison lets find take the
    // string_view directly.
    static std::map<std::string, LevelPrefab, std::less<>> scenery;
    std::lock_guard lock(mutex);
    if (auto it = scenery.find(name); it != scenery.end()) return &it->second;
    // The name comes from a level file: a name no file system takes (too long, say) is simply no prefab.
    std::error_code ec;
    // With an error code the file test returns false instead of throwing. A miss is not stored, so
    // a prefab added later is found by the next call, while a name once found is not looked up on
    // disk again.
    if (!std::filesystem::is_regular_file(Assets::FullPath(PrefabPath(std::string(name))), ec)) return nullptr;
    return &scenery.emplace(std::string(name), LevelPrefab{std::string(name), {}}).first->second;
  }
  return nullptr;
}

std::string LevelPrefabNames() {
  std::vector<std::string> names;
  for (const LevelPrefab& p : LevelPrefabs()) names.push_back(p.name);
  names.push_back(std::string(kSceneryFolder) + "...");
  return fmt::format("{}", fmt::join(names, ", "));
}

// Stops at the first fault. In an offset list, a second offset with 25 as its y gives "[1][1]:
// must be from -20 to 20, got 25".
std::string CheckLevelValue(const LevelField& f, const Json& v) {
  switch (f.kind) {
    case LevelValueKind::Number:
      return CheckNumber(v, f.min, f.max, false);
    case LevelValueKind::Integer:
      return CheckNumber(v, f.min, f.max, true);
    case LevelValueKind::Bool:
      return v.is_boolean() ? std::string() : fmt::format("expected true or false, got {}", JsonTypeName(v));
    case LevelValueKind::Enum:
      return CheckName(v, f.names);
    case LevelValueKind::EnumList: {
      if (std::string e = CheckCount(v, f.minCount, f.maxCount, "point names"); !e.empty()) return e;
      std::set<std::string> seen;
      for (size_t i = 0; i < v.size(); ++i) {
        if (std::string e = CheckName(v[i], f.names); !e.empty()) return fmt::format("[{}]: {}", i, e);
        // The name check above has already shown the element to be a string, so get cannot fail on
        // its type. The index reported is that of the repeat, not of the first use.
        if (!seen.insert(v[i].get<std::string>()).second)
          return fmt::format("[{}]: \"{}\" is named twice", i, v[i].get<std::string>());
      }
      return {};
    }
    case LevelValueKind::OffsetList: {
      if (std::string e = CheckCount(v, f.minCount, f.maxCount, "offsets [x, y, z]"); !e.empty()) return e;
      for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_array() || v[i].size() != 3)
          return fmt::format("[{}]: expected an offset [x, y, z], got {}", i, JsonTypeName(v[i]));
        for (size_t k = 0; k < 3; ++k)
          if (std::string e = CheckNumber(v[i][k], f.min, f.max, false); !e.empty())
            return fmt::format("[{}][{}]: {}", i, k, e);
      }
      return {};
    }
  }
  // Reached only when the kind matches no case; the value is then refused rather than let through.
  return "unknown kind of value";
}

}  // namespace sk
