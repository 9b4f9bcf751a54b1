/*
 * Turns level JSON into prefabs and refuses a bad level with one line naming the file, the object
 * and, where known, the field. Text is parsed, checked by ValidateLevel, wrapped under a single
 * root and handed to BuildObjects; the resulting object goes into a Prefab. One Refusal record
 * travels through the checks and collects the position of the fault, and the first fault ends the
 * check. LoadLevels gives up at the first bad file, while LoadBuiltInLevels logs a bad file and
 * goes on with the rest.
 */
#include "game/levels/level_file.h"

#include "engine/core/log.h"
#include "engine/serial/scene_file.h"
#include "game/levels/level_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <set>

namespace sk {

namespace {

namespace fs = std::filesystem;

// A closed list: any other key refuses the level, so a misspelt key is reported instead of being
// ignored.
const std::set<std::string>& DocumentKeys() {
  static const std::set<std::string> keys{"name", "objects"};
  return keys;
}
// The message for an unknown key in CheckPlacement spells out this same list by hand, so a new key
// has to be added in both places.
const std::set<std::string>& PlacementKeys() {
  static const std::set<std::string> keys{"prefab", "name", "position", "rotation", "scale", "fields"};
  return keys;
}

// The reason a level is refused, built up with where it was found.
struct Refusal {
  std::string file;
  // CheckPlacement overwrites this with the label of the placement it looks at, so a fault of the
  // whole level found later must set it back.
  std::string object = "level";
  // Empty when the fault concerns the object as a whole; Line then leaves the field part out.
  std::string field;
  std::string what;
  std::string Line() const {
    std::string where = file + ": " + object;
    if (!field.empty()) where += ", field '" + field + "'";
    return JsonUtility::OneLine(where + ": " + what);
  }
};

// Prefers the object's own name, then its prefab, and adds the index because names may repeat. It
// runs before the placement is checked, so it tests each type itself.
std::string ObjectLabel(const Json& o, size_t index) {
  std::string label = fmt::format("objects[{}]", index);
  if (o.is_object() && o.contains("name") && o["name"].is_string())
    return fmt::format("object '{}' ({})", o["name"].get<std::string>(), label);
  if (o.is_object() && o.contains("prefab") && o["prefab"].is_string())
    return fmt::format("object '{}' ({})", o["prefab"].get<std::string>(), label);
  return "object " + label;
}

// A list of the wrong length says how long it is: "got a list" alone reads as if a list were wrong.
std::string VectorGot(const Json& v) {
  if (!v.is_array()) return JsonTypeName(v);
  return v.size() == 1 ? std::string("a list of 1 value") : fmt::format("a list of {} values", v.size());
}

// Returns an empty text when the value is good, else the reason; both limits are allowed values.
// With oneAllowed a single number may stand for all three.
std::string CheckVector(const Json& v, double min, double max, bool oneAllowed) {
  if (oneAllowed && v.is_number()) {
    const double d = v.get<double>();
    // The finite test is needed beside the limits: a NaN compares false with both and would pass.
    if (!std::isfinite(d) || d < min || d > max) return fmt::format("must be from {} to {}, got {}", min, max, d);
    return {};
  }
  if (!v.is_array() || v.size() != 3)
    return fmt::format("expected [x, y, z]{}, got {}", oneAllowed ? " or one number" : "", VectorGot(v));
  for (size_t k = 0; k < 3; ++k) {
    if (!v[k].is_number()) return fmt::format("[{}]: expected a number, got {}", k, JsonTypeName(v[k]));
    const double d = v[k].get<double>();
    if (!std::isfinite(d) || d < min || d > max) return fmt::format("[{}]: must be from {} to {}, got {}", k, min, max, d);
  }
  return {};
}

// Unlike CheckVector, each axis has its own range, and the message names the axis by letter.
std::string CheckPosition(const Json& v) {
  if (!v.is_array() || v.size() != 3) return fmt::format("expected [x, y, z], got {}", VectorGot(v));
  const double lo[3] = {-LevelBounds::kHalfWidth, LevelBounds::kMinY, LevelBounds::kMinZ};
  const double hi[3] = {LevelBounds::kHalfWidth, LevelBounds::kMaxY, LevelBounds::kMaxZ};
  const char* axis[3] = {"x", "y", "z"};
  for (size_t k = 0; k < 3; ++k) {
    if (!v[k].is_number()) return fmt::format("{}: expected a number, got {}", axis[k], JsonTypeName(v[k]));
    const double d = v[k].get<double>();
    if (!std::isfinite(d) || d < lo[k] || d > hi[k])
      return fmt::format("{} must be from {} to {}, got {}", axis[k], lo[k], hi[k], d);
  }
  return {};
}

// Checks one placement; fills `r` and returns false at the first fault.
bool CheckPlacement(const Json& o, size_t index, Refusal& r, bool& isFinish, double& finishZ) {
  // Set before the first test, so every refusal below names this placement.
  r.object = ObjectLabel(o, index);
  if (!o.is_object()) {
    r.what = "expected a placement {\"prefab\": ..., \"position\": [x, y, z]}, got " + JsonTypeName(o);
    return false;
  }
  // Unknown keys come before missing ones, so a misspelt "positon" is reported by that name and
  // not as an absent position.
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (PlacementKeys().count(it.key())) continue;
    r.field = it.key();
    r.what = "unknown key (a placement has prefab, name, position, rotation, scale, fields)";
    return false;
  }
  if (!o.contains("prefab")) {
    r.field = "prefab";
    r.what = "every object of a level is a placement of a named prefab (" + LevelPrefabNames() + ")";
    return false;
  }
  r.field = "prefab";
  if (!o["prefab"].is_string()) {
    r.what = "expected the name of a prefab, got " + JsonTypeName(o["prefab"]);
    return false;
  }
  const std::string prefabName = o["prefab"].get<std::string>();
  const LevelPrefab* prefab = FindLevelPrefab(prefabName);
  if (!prefab) {
    r.what = "unknown prefab \"" + prefabName + "\" (a level places " + LevelPrefabNames() + ")";
    return false;
  }
  // The name is optional, but an empty one or one with '/' is refused here, whereas LevelRootName
  // replaces a '/' in the level's own name.
  if (o.contains("name")) {
    r.field = "name";
    const Json& n = o["name"];
    if (!n.is_string() || n.get_ref<const std::string&>().empty() ||
        n.get_ref<const std::string&>().find('/') != std::string::npos) {
      r.what = "expected a text without '/', got " + (n.is_string() ? "\"" + n.get<std::string>() + "\"" : JsonTypeName(n));
      return false;
    }
  }
  // Set before the presence test, so a missing position is reported under its key too.
  r.field = "position";
  if (!o.contains("position")) {
    r.what = "a placement needs a position [x, y, z]";
    return false;
  }
  if (std::string e = CheckPosition(o["position"]); !e.empty()) {
    r.what = e;
    return false;
  }
  if (o.contains("rotation")) {
    r.field = "rotation";
    if (std::string e = CheckVector(o["rotation"], -LevelBounds::kMaxAngle, LevelBounds::kMaxAngle, false); !e.empty()) {
      r.what = e;
      return false;
    }
  }
  if (o.contains("scale")) {
    r.field = "scale";
    if (std::string e = CheckVector(o["scale"], LevelBounds::kMinScale, LevelBounds::kMaxScale, true); !e.empty()) {
      r.what = e;
      return false;
    }
  }
  if (o.contains("fields")) {
    r.field = "fields";
    const Json& fields = o["fields"];
    if (!fields.is_object()) {
      r.what = "expected {\"Component\": {\"_field\": value}}, got " + JsonTypeName(fields);
      return false;
    }
    // Two levels deep: component name, then field name. Only fields listed for this prefab may be
    // set.
    for (auto c = fields.begin(); c != fields.end(); ++c) {
      const std::string& component = c.key();
      std::vector<const LevelField*> known;
      // A set, so a component with several settable fields appears once in the message.
      std::set<std::string> components;
      for (const LevelField& f : prefab->fields) {
        components.insert(f.component);
        if (f.component == component) known.push_back(&f);
      }
      r.field = component;
      if (known.empty()) {
        r.what = components.empty()
                     ? "unknown component: a " + prefabName + " has no fields a level may set"
                     : fmt::format("unknown component (a {} has {})", prefabName, fmt::join(components, ", "));
        return false;
      }
      if (!c.value().is_object()) {
        r.what = "expected {\"_field\": value}, got " + JsonTypeName(c.value());
        return false;
      }
      for (auto f = c.value().begin(); f != c.value().end(); ++f) {
        // Gives the full place of the fault, in the form Component._field.
        r.field = component + "." + f.key();
        auto match = std::find_if(known.begin(), known.end(), [&](const LevelField* k) { return k->field == f.key(); });
        if (match == known.end()) {
          std::vector<std::string> names;
          for (const LevelField* k : known) names.push_back(k->field);
          r.what = fmt::format("unknown field (a level may set {})", fmt::join(names, ", "));
          return false;
        }
        if (std::string e = CheckLevelValue(**match, f.value()); !e.empty()) {
          r.what = e;
          return false;
        }
      }
    }
  }
  // Without this, a refusal of the next placement as a whole would still carry this one's last
  // field.
  r.field.clear();
  isFinish = prefabName == kFinishPrefab;
  // Index 2 is z; CheckPosition has already established that it is a number.
  if (isFinish) finishZ = o["position"][2].get<double>();
  return true;
}

// The root name is also what LevelController stores beside the counter, so changing this rule
// changes which saves find their level. A name "a/b" becomes "a-b"; without a usable name,
// 01_calm_morning.json gives "01_calm_morning".
std::string LevelRootName(const Json& doc, const std::string& file) {
  if (doc.contains("name") && doc["name"].is_string()) {
    std::string name = doc["name"].get<std::string>();
    std::replace(name.begin(), name.end(), '/', '-');
    if (!name.empty()) return name;
  }
  return fs::path(file).stem().string();
}

}  // namespace

// Returns an empty text for a good level, else the finished line for the first fault found.
std::string ValidateLevel(const Json& doc, const std::string& file) {
  Refusal r{file};
  if (!doc.is_object()) {
    r.what = "expected a level {\"name\": ..., \"objects\": [...]}, got " + JsonTypeName(doc);
    return r.Line();
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (DocumentKeys().count(it.key())) continue;
    r.field = it.key();
    r.what = "unknown key (a level has name and objects)";
    return r.Line();
  }
  if (doc.contains("name") && !doc["name"].is_string()) {
    r.field = "name";
    r.what = "expected a text, got " + JsonTypeName(doc["name"]);
    return r.Line();
  }
  r.field = "objects";
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    r.what = "a level needs a list of placements \"objects\": [...]";
    return r.Line();
  }
  const Json& objects = doc["objects"];
  int finishes = 0;
  // Cleared so that a fault of a whole placement is not reported as a fault of the field
  // 'objects'.
  r.field.clear();
  for (size_t i = 0; i < objects.size(); ++i) {
    bool isFinish = false;
    double z = 0;
    if (!CheckPlacement(objects[i], i, r, isFinish, z)) return r.Line();
    if (!isFinish) continue;
    // Refused as soon as the second one is met, so the line names the extra finish and not the
    // first.
    if (++finishes > 1) {
      r.field = "prefab";
      r.what = "a second finish line; a level has exactly one";
      return r.Line();
    }
    // The game holds positions as floats: a z that is above 0 only in double precision, or only as a float
    // too small to be a normal number, puts the finish on the start line and ends every attempt at once.
    if (!(static_cast<float>(z) >= std::numeric_limits<float>::min())) {
      r.field = "position";
      // A z of 1e-40 is above 0 as a double and gets the first text; a z of exactly 0 gets the
      // second.
      r.what = z > 0 ? fmt::format("the finish line is at the start line (z {} is too close to 0 to tell apart); it "
                                   "must lie ahead, z > 0",
                                   z)
                     : fmt::format("the finish line is at the start line or behind it (z {}); it must lie ahead, z > 0", z);
      return r.Line();
    }
  }
  if (finishes == 0) {
    // After the loop the label still names the last placement, but this fault belongs to the
    // level.
    r.object = "level";
    r.field = "objects";
    r.what = "no finish line: place one \"Finish\" ahead of the start (z > 0)";
    return r.Line();
  }
  return {};
}

// On any failure the result holds an error line and no level; on success it holds exactly one
// level.
LevelLoadResult LoadLevelText(std::string_view text, const std::string& file) {
  LevelLoadResult result;
  Json doc;
  std::string error;
  if (!JsonUtility::Parse(text, file, doc, error)) {
    result.error = JsonUtility::OneLine(error);
    return result;
  }
  result.error = ValidateLevel(doc, file);
  if (!result.ok()) return result;
  // The placements become children of one root, so the level is a single template and each placed object
  // has the level as its parent (bottles return to it at every new attempt).
  Json root = {{"name", LevelRootName(doc, file)}, {"children", doc["objects"]}};
  // BuildObjects gets a document with a list of objects; a list of one means that the first root
  // below is the whole level.
  Json wrapped = {{"objects", Json::array({root})}};
  std::vector<std::unique_ptr<SceneObject>> roots;
  if (!BuildObjects(wrapped, file, roots, error)) {
    result.error = JsonUtility::OneLine(error);
    return result;
  }
  // The prefab takes over the root object; what stays in the vector is an empty pointer.
  auto prefab = std::make_shared<Prefab>(std::move(roots.front()), file);
  result.levels.emplace_back(file, std::move(prefab));
  return result;
}

// The display name, not the path used for reading, goes into messages and into the asset.
LevelLoadResult LoadLevelFile(const std::string& path) {
  const std::string file = Assets::DisplayName(path);
  std::string text, error;
  if (!JsonUtility::ReadText(path, text, error, file)) return LevelLoadResult{{}, JsonUtility::OneLine(error)};
  return LoadLevelText(text, file);
}

namespace {

// The level files of a folder in name order, or an error line.
std::vector<std::string> LevelFilesIn(const std::string& folder, std::string& error) {
  std::vector<std::string> files;
  std::error_code ec;
  // The calls taking ec report failure there instead of throwing. A folder that cannot be opened
  // or stepped through ends the loop and becomes the error line.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is compared exactly, so a file ending in .JSON is passed over.
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  if (ec) error = fmt::format("{}: the level folder cannot be read: {}", folder, ec.message());
  // A directory is listed in no particular order, and this order becomes the play order. Names
  // compare as text: "10_a.json" comes before "2_b.json", so numbers need leading zeros.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// A path that is not a folder comes back as the only entry, even if nothing exists there; the
// failure then shows when the file is read.
std::vector<std::string> LevelFilesOf(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return {path};
  return LevelFilesIn(path, error);
}

LevelLoadResult LoadLevels(const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return LoadLevelFile(path);
  LevelLoadResult result;
  std::vector<std::string> files = LevelFilesIn(path, result.error);
  if (!result.ok()) return result;
  // An empty folder is an error here, so a successful result holds at least one level.
  if (files.empty()) {
    result.error = path + ": the folder holds no level file (*.json)";
    return result;
  }
  for (const std::string& f : files) {
    LevelLoadResult one = LoadLevelFile(f);
    // All or nothing: levels already loaded are dropped with the first bad file, and only its
    // error is returned.
    if (!one.ok()) return LevelLoadResult{{}, one.error};
    result.levels.push_back(std::move(one.levels.front()));
  }
  return result;
}

// Unlike LoadLevels, one bad file does not cost the others, but an unreadable folder still fails
// the whole load.
LevelLoadResult LoadBuiltInLevels() {
  const std::string folder = Assets::FullPath(kBuiltInLevelsFolder);
  LevelLoadResult result;
  std::vector<std::string> files = LevelFilesIn(folder, result.error);
  if (!result.ok()) return result;
  for (const std::string& f : files) {
    LevelLoadResult one = LoadLevelFile(f);
    if (!one.ok()) {
      Log::Error("{} (this level is skipped)", one.error);
      // Later levels move up: if the third of five files is skipped, the fourth gets index 2. A
      // save that holds the level's name is matched to its new place by MatchSavedLevel.
      continue;
    }
    result.levels.push_back(std::move(one.levels.front()));
  }
  // Reached both when the folder holds no level file and when every file was skipped.
  if (result.levels.empty()) result.error = Assets::DisplayName(folder) + ": no built-in level could be loaded";
  return result;
}

}  // namespace sk
