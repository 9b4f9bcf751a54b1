/*
 * Fills a pool from one template and moves instances between an active and an inactive list, while
 * a third list holds them all. Get takes from the back of the inactive list or instantiates,
 * Return moves an instance back, and Remove takes it out of the lists and destroys it. Return and
 * Remove act only on objects found in these lists.
 */
#include "app_core/pools/pool.h"

#include "engine/core/engine.h"

#include <algorithm>

namespace sk {

SK_REGISTER_COMPONENT(PoolableElement)
SK_REGISTER_COMPONENT(Pool)

Pool* Pool::Create(const SceneObject& prefab, int initialCount, const std::string& gameObjectName) {
  SceneObject* o = Engine::Current().CreateObject(gameObjectName);
  Pool* pool = o->AddComponent<Pool>();  // fills with no template and a count of 0: nothing yet
  pool->_prefab = const_cast<SceneObject*>(&prefab);
  pool->_initialCount = initialCount;
  pool->InitializeItems();
  return pool;
}

void Pool::InitializeItems() {
  if (!_prefab) return;
  // Counts what is already there, so a repeated call adds only the shortfall: 4 wanted with 4
  // present gives 0, and a negative result makes none.
  int missing = _initialCount - static_cast<int>(_allItemsList.size());
  for (int i = 0; i < missing; ++i) GetPrefabInstance(false);
}

SceneObject* Pool::GetPrefabInstance(bool activeAfterAdding) {
  if (!_prefab) return nullptr;
  SceneObject* instance = Engine::Current().Instantiate(*_prefab, &GetTransform());
  if (!instance) return nullptr;
  // The suffix is the list size before the push, so the first is 0; after a Remove a number can
  // recur.
  instance->SetName("Pooled_" + _prefab->Name() + "_" + std::to_string(_allItemsList.size()));
  instance->AddComponent<PoolableElement>()->SetPool(this);
  _allItemsList.push_back(instance);
  (activeAfterAdding ? _activeItemsList : _inactiveItemsList).push_back(instance);
  if (instance->ActiveSelf() != activeAfterAdding) instance->SetActive(activeAfterAdding);
  return instance;
}

SceneObject* Pool::Get() {
  // Ready entries destroyed from outside are dropped, so the pool does not grow by one on every Get.
  while (!_inactiveItemsList.empty() && !_inactiveItemsList.back()) {
    _inactiveItemsList.pop_back();
    std::erase_if(_allItemsList, [](const Ref<SceneObject>& r) { return !r; });
  }
  SceneObject* instance;
  if (!_inactiveItemsList.empty()) {
    instance = _inactiveItemsList.back().Get();
    _inactiveItemsList.pop_back();
    _activeItemsList.push_back(instance);
    instance->SetActive(true);
  } else {
    instance = GetPrefabInstance(true);
    if (!instance) return nullptr;
  }
  if (auto* p = instance->GetComponent<IPoolable>()) p->_OnActivated();
  return instance;
}

bool Pool::Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* go) {
  return go && std::any_of(list.begin(), list.end(), [go](const Ref<SceneObject>& r) { return r.Get() == go; });
}

void Pool::Erase(std::vector<Ref<SceneObject>>& list, const SceneObject* go) {
  auto it = std::find_if(list.begin(), list.end(), [go](const Ref<SceneObject>& r) { return r.Get() == go; });
  if (it != list.end()) list.erase(it);
}

bool Pool::Return(SceneObject* go) {
  // Rejects null, foreign and already returned objects; a second entry in the inactive list would
  // hand one object to two callers.
  if (!Contains(_activeItemsList, go)) return false;
  Erase(_activeItemsList, go);
  _inactiveItemsList.push_back(go);
  go->SetActive(false);
  if (auto* p = go->GetComponent<IPoolable>()) p->_OnDeactivated();
  return true;
}

void Pool::ReturnAll() {
  // Return erases from the active list, so the loop walks a copy.
  auto snapshot = _activeItemsList;
  for (auto& r : snapshot)
    if (r) Return(r.Get());
}

bool Pool::Remove(SceneObject* go) {
  if (!Contains(_allItemsList, go)) return false;
  Erase(_allItemsList, go);
  // An active instance is first taken back, which raises its deactivation call; either way it then
  // sits in the inactive list, and the next line drops it before it is destroyed.
  Return(go);
  Erase(_inactiveItemsList, go);
  Destroy(go);
  return true;
}

void Pool::RemoveAll() {
  auto snapshot = _allItemsList;
  for (auto& r : snapshot)
    if (r) Remove(r.Get());
}

}  // namespace sk
