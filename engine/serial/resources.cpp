/*
 * Fills the listed fields of a settings struct from a JSON file; the caller drops the struct when
 * this returns false.
 */
#include "engine/serial/resources.h"

#include "engine/serial/json_utility.h"

namespace sk {

bool Resources::LoadFieldsFromFile(const std::string& fullPath, FieldLister& fields, std::string& error) {
  std::string name = Assets::DisplayName(fullPath);
  Json j;
  if (!JsonUtility::ReadFile(fullPath, j, error, name)) return false;
  LoadContext ctx;
  ctx.file = name;
  try {
    LoadFields(fields, j, ctx);
  } catch (const std::exception& e) {
    // A throw skips the codecs' pops, so the path still names the nested field that was being
    // read.
    std::string field = ctx.FieldPath();
    error = JsonUtility::OneLine(name + ": " + (field.empty() ? std::string() : "field '" + field + "': ") + e.what());
    return false;
  }
  // A settings file stands alone: there are no objects for a reference to name.
  if (!ctx.fixups.empty()) {
    error = name + ": field '" + ctx.fixups.front().fieldPath + "': references to objects cannot be read here";
    return false;
  }
  return true;
}

}  // namespace sk
