/*
 * Maps value types to their stored names and back; parsing compares against PrefsTypeName, so both
 * directions share one spelling.
 */
#include "engine/prefs/prefs_backend.h"

namespace sk {

const char* PrefsTypeName(PrefsType type) {
  switch (type) {
    case PrefsType::Int: return "int";
    case PrefsType::Float: return "float";
    case PrefsType::String: return "string";
  }
  return "?";
}

bool ParsePrefsType(std::string_view name, PrefsType& out) {
  for (PrefsType t : {PrefsType::Int, PrefsType::Float, PrefsType::String})
    if (name == PrefsTypeName(t)) {
      out = t;
      return true;
    }
  return false;
}

}  // namespace sk
