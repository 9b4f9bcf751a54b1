// A field that names a component on an object template (a prefab), as the settings asset refers to its
// start-up services, its JSON client, its haptics back-end and its first-scene condition. In data:
// {"prefab": "services/AnalyticsInitializer", "component": "AnalyticsInitializer"} (the component is found on
// the template's root or below; without "component", the first one of the wanted type).
#pragma once

#include "engine/core/scene_object.h"
#include "engine/serial/field_codecs.h"
#include "engine/serial/prefab.h"

#include <string>

namespace sk {

template <class T>
class TemplateComponent {
 public:
  TemplateComponent() = default;
  TemplateComponent(Asset<Prefab> prefab, T* component) : prefab_(std::move(prefab)), component_(component) {}
  // A component of a live object or of a template made in code (tests): no prefab file behind it.
  explicit TemplateComponent(T* component) : component_(component) {}

  T* Get() const { return component_.Get(); }
  explicit operator bool() const { return static_cast<bool>(component_); }
  const Asset<Prefab>& PrefabAsset() const { return prefab_; }

 private:
  template <class U, class E>
  friend struct FieldCodec;
  Asset<Prefab> prefab_;  // keeps the template alive
  Ref<T> component_;
  std::string componentType_;
};

template <class T>
struct FieldCodec<TemplateComponent<T>> {
  static DataValue Save(const TemplateComponent<T>& t, SaveContext&) {
    if (!t.prefab_) return nullptr;
    DataValue j = DataValue::Object();
    j.Set("prefab", t.prefab_.Path());
    if (Component* c = dynamic_cast<Component*>(t.component_.Get())) j.Set("component", c->Type().name);
    return j;
  }
  static void Load(TemplateComponent<T>& t, DataView j, LoadContext& ctx) {
    t = TemplateComponent<T>();
    if (j.IsNull()) return;
    if (!j.IsObject() || !j.Find("prefab").IsString())
      throw FieldError("expected {\"prefab\": \"path\", \"component\": \"Type\"}, got " + j.TypeName());
    const std::string type = j.Find("component").IsString() ? j.Find("component").Text() : "";
    const std::string& path = j.Find("prefab").Text();
    std::string error;
    auto prefab = Assets::LoadNamedInFile<Prefab>(PrefabPath(path), &error);
    if (!prefab) throw FieldError(error);
    std::vector<Component*> all;
    prefab->Root().GetComponentsInChildren(all, true);
    for (Component* c : all) {
      T* wanted = dynamic_cast<T*>(c);
      if (wanted && (type.empty() || c->Type().name == type)) {
        t = TemplateComponent<T>(Asset<Prefab>(path, prefab), wanted);
        return;
      }
    }
    throw FieldError("prefab '" + path + "' has no component " +
                     (type.empty() ? std::string("of the wanted type") : "'" + type + "' of the wanted type"));
  }
  static void Copy(TemplateComponent<T>& d, const TemplateComponent<T>& s, CopyContext&) { d = s; }
};

}  // namespace sk
