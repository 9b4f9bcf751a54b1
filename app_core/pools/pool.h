// Reusable instances of one object template. Instances are made ahead of time or on demand as children of
// the pool's object, handed out active and taken back inactive; the last one taken back is the next handed
// out. Every instance carries a PoolableElement that knows its pool and announces hand-out and take-back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"

#include <string>
#include <vector>

namespace sk {

class IPool {
 public:
  virtual ~IPool() = default;
  virtual SceneObject* Get() = 0;
  template <class T>
  T* Get() {
    SceneObject* o = Get();
    return o ? o->GetComponent<T>() : nullptr;
  }
  virtual bool Return(SceneObject* go) = 0;
  virtual void ReturnAll() = 0;
  virtual bool Remove(SceneObject* go) = 0;
  virtual void RemoveAll() = 0;
};

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual bool Return() = 0;
  virtual bool Remove() = 0;
  virtual void _OnActivated() = 0;
  virtual void _OnDeactivated() = 0;
};

class PoolableElement : public Behaviour, public IPoolable {
  SK_COMPONENT(PoolableElement)
 public:
  IPool* GetPool() const { return _pool; }
  void SetPool(IPool* pool) { _pool = pool; }
  bool Return() override { return _pool && _pool->Return(&GetObject()); }
  bool Remove() override { return _pool && _pool->Remove(&GetObject()); }
  void _OnActivated() override { OnActivatedEvent.Invoke(); }
  void _OnDeactivated() override { OnDeactivatedEvent.Invoke(); }
  Event<> OnActivatedEvent;
  Event<> OnDeactivatedEvent;

 private:
  IPool* _pool = nullptr;
};

class Pool : public Behaviour, public IPool {
  SK_COMPONENT(Pool)
 public:
  // A new top-level object with a pool of the template, its initial instances already made.
  static Pool* Create(const SceneObject& prefab, int initialCount = 4, const std::string& gameObjectName = "Pool");

  const SceneObject* Prefab() const { return _prefab.Get(); }
  using IPool::Get;
  SceneObject* Get() override;
  bool Return(SceneObject* go) override;
  void ReturnAll() override;
  bool Remove(SceneObject* go) override;
  void RemoveAll() override;

  size_t AllCount() const { return _allItemsList.size(); }
  size_t ActiveCount() const { return _activeItemsList.size(); }
  size_t InactiveCount() const { return _inactiveItemsList.size(); }

  void OnCreate() override { InitializeItems(); }
  void Reflect(FieldVisitor& v) override {
    v.Field("_prefab", _prefab);
    v.Field("_initialCount", _initialCount);
  }

 private:
  SceneObject* GetPrefabInstance(bool activeAfterAdding);
  void InitializeItems();
  static void Erase(std::vector<Ref<SceneObject>>& list, const SceneObject* go);
  static bool Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* go);

  Ref<SceneObject> _prefab;
  int _initialCount = 0;
  std::vector<Ref<SceneObject>> _allItemsList;
  std::vector<Ref<SceneObject>> _activeItemsList;
  std::vector<Ref<SceneObject>> _inactiveItemsList;
};

}  // namespace sk
