/*
 * Translates keys through the enum's table; the fallback is one-way: value 7 is stored as "7", but
 * ParsePrefsKey refuses "7".
 */
#include "app_core/data/prefs_key.h"

namespace sk {

std::string StorageName(PrefsKey key) {
  const long long value = static_cast<long long>(key);
  if (const char* name = EnumInfo<PrefsKey>::Table().NameOf(value)) return name;
  return std::to_string(value);
}

bool ParsePrefsKey(std::string_view name, PrefsKey& out) {
  long long value = 0;
  if (!EnumInfo<PrefsKey>::Table().ValueOf(name, value)) return false;
  out = static_cast<PrefsKey>(value);
  return true;
}

}  // namespace sk
