/*
 * Passes each value call to the current PrefsStore under the key's storage name and keeps no
 * values itself. The store is looked up on every call, so a change of store instance takes effect
 * at once. The one thing held is the converter, through JsonConverterRef, which notices when a
 * converter that is an engine object has been destroyed.
 */
#include "app_core/data/default_prefs_manager.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

namespace sk {

JsonConverterRef::JsonConverterRef(const IJsonConverter* converter) : converter_(converter) {
  // The converter interface offers no handle, so this cast asks whether the implementation is also
  // an engine Object. For null or an ordinary class it gives null and the pointer is kept
  // untracked.
  if (const auto* object = dynamic_cast<const Object*>(converter)) {
    handle_ = object->Handle();
    tracked_ = true;
  }
}

const IJsonConverter* JsonConverterRef::Get() const {
  // A handle that no longer resolves means the object is gone and converter_ dangles. An untracked
  // converter is returned without a check, so its owner has to keep it alive.
  if (tracked_ && !HandleTable::Resolve(handle_)) return nullptr;
  return converter_;
}

int DefaultPrefsManager::GetInt(PrefsKey k) { return PrefsStore::Instance().GetInt(StorageName(k), 0); }
int DefaultPrefsManager::GetInt(PrefsKey k, int d) { return PrefsStore::Instance().GetInt(StorageName(k), d); }
void DefaultPrefsManager::SetInt(PrefsKey k, int v) { PrefsStore::Instance().SetInt(StorageName(k), v); }

float DefaultPrefsManager::GetFloat(PrefsKey k) { return PrefsStore::Instance().GetFloat(StorageName(k), 0.0f); }
float DefaultPrefsManager::GetFloat(PrefsKey k, float d) { return PrefsStore::Instance().GetFloat(StorageName(k), d); }
void DefaultPrefsManager::SetFloat(PrefsKey k, float v) { PrefsStore::Instance().SetFloat(StorageName(k), v); }

std::string DefaultPrefsManager::GetString(PrefsKey k) { return PrefsStore::Instance().GetString(StorageName(k), ""); }
std::string DefaultPrefsManager::GetString(PrefsKey k, const std::string& d) {
  return PrefsStore::Instance().GetString(StorageName(k), d);
}
void DefaultPrefsManager::SetString(PrefsKey k, const std::string& v) {
  PrefsStore::Instance().SetString(StorageName(k), v);
}

bool DefaultPrefsManager::HasKey(PrefsKey k) { return PrefsStore::Instance().HasKey(StorageName(k)); }
void DefaultPrefsManager::DeleteKey(PrefsKey k) { PrefsStore::Instance().DeleteKey(StorageName(k)); }
// This empties the whole store, not just the entries named by a PrefsKey.
void DefaultPrefsManager::Clear() { PrefsStore::Instance().DeleteAll(); }

void DefaultPrefsManager::ReadObject(PrefsKey k, const std::string& json, void* out, const JsonTypeOps& type) {
  // The converter is fetched inside the try, so an exception from that step is logged like one
  // from unreadable text. The caller gets no sign of failure beyond what out holds.
  try {
    RequireConverter().DeserializeInto(json, out, type);
  } catch (const std::exception& e) {
    Log::Error("preference '{}': {}", StorageName(k), e.what());
  }
}

}  // namespace sk
