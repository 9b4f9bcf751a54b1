// One pool per configured template, addressed by the type text each template declares through
// ITypedElement. Configuration faults are reported as error lines and the next template is tried.
#pragma once

#include "app_core/pools/pool.h"

#include <map>
#include <string>
#include <vector>

namespace sk {

class ITypedElement {
 public:
  virtual ~ITypedElement() = default;
  virtual std::string TypeAsString() const = 0;
};

class IPoolsManager {
 public:
  virtual ~IPoolsManager() = default;
  virtual std::vector<std::string> AvailableTypes() const = 0;
  // A key that was never filed throws std::out_of_range, as a map lookup does.
  virtual SceneObject* Get(const std::string& typeAsString) = 0;
  template <class T>
  T* Get(const std::string& typeAsString) {
    SceneObject* o = Get(typeAsString);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T, class TType>
  T* Get(TType type) requires std::is_enum_v<TType> {
    const char* name = EnumInfo<TType>::Table().NameOf(static_cast<long long>(type));
    return Get<T>(name ? std::string(name) : std::to_string(static_cast<long long>(type)));
  }
  virtual const SceneObject* GetPrefab(const std::string& typeAsString) = 0;
  virtual bool Remove(SceneObject* go) = 0;
  virtual void RemoveAll() = 0;
  virtual bool Return(SceneObject* go) = 0;
  virtual void ReturnAll() = 0;
};

class PoolsManager : public Behaviour, public IPoolsManager {
  SK_COMPONENT(PoolsManager)
 public:
  using IPoolsManager::Get;
  std::vector<std::string> AvailableTypes() const override;
  // A filed key whose pool was destroyed (a manager kept across a scene load whose pools were not) gets a
  // new pool of its template, with a warning; when the template is gone too, null and an error line.
  SceneObject* Get(const std::string& typeAsString) override;
  const SceneObject* GetPrefab(const std::string& typeAsString) override;
  bool Remove(SceneObject* go) override;
  void RemoveAll() override;
  bool Return(SceneObject* go) override;
  void ReturnAll() override;

  void OnCreate() override;
  void Reflect(FieldVisitor& v) override {
    v.Field("_gameObjectsForPooling", _gameObjectsForPooling);
    v.Field("_initialCountPerType", _initialCountPerType);
  }

  std::vector<Ref<SceneObject>> _gameObjectsForPooling;  // templates, set in the scene
  int _initialCountPerType = 4;

 private:
  Pool* PoolOf(SceneObject* go);
  // The live pool of a filed key, made again from its template if it was destroyed; null when it cannot be.
  Pool* LivePool(const std::string& typeAsString);
  std::map<std::string, Ref<Pool>> _pools;
  // The template each key was filed with, to make a destroyed pool again.
  std::map<std::string, Ref<SceneObject>> templates_;
};

}  // namespace sk
