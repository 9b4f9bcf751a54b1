/*
 * Builds pools from the configured templates and routes calls to them by type text. Get and
 * GetPrefab take the key from the caller and can rebuild a destroyed pool, while Return and Remove
 * read the key from the object's ITypedElement and do not rebuild. OnCreate must have filed the
 * keys before a lookup can succeed.
 */
#include "app_core/pools/pools_manager.h"

#include "engine/core/log.h"

namespace sk {

SK_REGISTER_COMPONENT(PoolsManager)

void PoolsManager::OnCreate() {
  if (GetTransform().ChildCount() > 0) {
    SetEnabled(false);
    Log::Error("Remove all children from this game object: {}", GetObject().Name());
    return;
  }
  for (const Ref<SceneObject>& entry : _gameObjectsForPooling) {
    if (!entry || _pools.count(entry->Name())) {
      Log::Error("Duplicate prefab '{}' in the pooling list", entry ? entry->Name() : std::string());
      continue;
    }
    Pool* pool = Pool::Create(*entry, _initialCountPerType, "Pool");
    auto* typed = entry->GetComponent<ITypedElement>();
    if (!typed || _pools.count(typed->TypeAsString())) {
      Log::Error("No type found on prefab '{}'", entry->Name());
      continue;
    }
    // Both maps take the same key, so a filed pool has a template to be remade from.
    _pools[typed->TypeAsString()] = pool;
    templates_[typed->TypeAsString()] = entry;
  }
}

Pool* PoolsManager::LivePool(const std::string& typeAsString) {
  // A reference into the map, so the assignment below replaces the filed entry. For an unfiled key
  // at() throws before templates_ could gain an empty entry.
  Ref<Pool>& pool = _pools.at(typeAsString);
  if (pool) return pool.Get();
  const Ref<SceneObject>& prefab = templates_[typeAsString];
  if (!prefab) {
    Log::Error("PoolsManager on '{}': the pool of '{}' was destroyed and so was its template; nothing is handed out",
               GetObject().Path(), typeAsString);
    return nullptr;
  }
  Log::Warning("PoolsManager on '{}': the pool of '{}' was destroyed; a new one is made", GetObject().Path(),
               typeAsString);
  // The new pool starts with its own lists, so its Return refuses instances of the old one.
  pool = Pool::Create(*prefab, _initialCountPerType, "Pool");
  return pool.Get();
}

SceneObject* PoolsManager::Get(const std::string& typeAsString) {
  Pool* pool = LivePool(typeAsString);
  return pool ? pool->Get() : nullptr;
}

const SceneObject* PoolsManager::GetPrefab(const std::string& typeAsString) {
  Pool* pool = LivePool(typeAsString);
  return pool ? pool->Prefab() : nullptr;
}

std::vector<std::string> PoolsManager::AvailableTypes() const {
  std::vector<std::string> keys;
  for (auto& [k, p] : _pools) keys.push_back(k);
  return keys;
}

Pool* PoolsManager::PoolOf(SceneObject* go) {
  if (!go) return nullptr;
  auto* typed = go->GetComponent<ITypedElement>();
  if (!typed) return nullptr;
  auto it = _pools.find(typed->TypeAsString());
  // An unknown type gives null instead of throwing, and a destroyed pool reads as null too, so
  // Return and Remove answer false.
  return it == _pools.end() ? nullptr : it->second.Get();
}

bool PoolsManager::Return(SceneObject* go) {
  Pool* p = PoolOf(go);
  return p && p->Return(go);
}

bool PoolsManager::Remove(SceneObject* go) {
  Pool* p = PoolOf(go);
  return p && p->Remove(go);
}

void PoolsManager::ReturnAll() {
  for (auto& [k, p] : _pools)
    if (p) p->ReturnAll();
}

void PoolsManager::RemoveAll() {
  for (auto& [k, p] : _pools)
    if (p) p->RemoveAll();
}

}  // namespace sk
