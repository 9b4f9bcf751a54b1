// The persistent holder of the JSON converter in use, shared by the preference managers. One per run
// (engine/core/persistent_singleton.h). At its creation it takes the converter named by the settings in
// use (AppCoreSettings::Instance(), `jsonClient`: that component itself), however it was made.
#pragma once

#include "app_core/data/json_client.h"
#include "engine/core/component.h"
#include "engine/core/persistent_singleton.h"

#include <string>
#include <string_view>

namespace sk {

class JsonManager final : public Behaviour {
  SK_COMPONENT(JsonManager)

 public:
  static JsonManager* Instance() { return PersistentSingleton<JsonManager>::Get(); }

  JsonClient* GetJsonClient() const { return _jsonClient.Get(); }

  // Forward to the converter; JsonError when there is none.
  template <class T>
  std::string Serialize(const T& obj) const {
    return Client().Serialize(obj);
  }
  template <class T>
  T Deserialize(std::string_view json) const {
    return Client().Deserialize<T>(json);
  }

  // Settings that name no converter: an EngineJsonClient is added to the manager's own object (with a
  // warning), so object values still work.
  void OnCreate() override;

 private:
  const JsonClient& Client() const;

  Ref<JsonClient> _jsonClient;
};

}  // namespace sk
