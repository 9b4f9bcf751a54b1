/*
 * Picks the converter once, at creation, and hands it out through Client(), which throws instead
 * of returning null.
 */
#include "app_core/data/json_manager.h"

#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sk {

SK_REGISTER_COMPONENT(JsonManager)

void JsonManager::OnCreate() {
  // An instance whose claim fails stops here, with no converter set and no fallback component
  // added.
  if (!PersistentSingleton<JsonManager>::Claim(*this)) return;
  JsonClient* jsonClient = AppCoreSettings::Instance().jsonClient.Get();
  if (!jsonClient) {
    Log::Warning("JsonManager: the settings name no JSON client; using an EngineJsonClient");
    jsonClient = GetObject().AddComponent<EngineJsonClient>();
  }
  _jsonClient = jsonClient;
}

const JsonClient& JsonManager::Client() const {
  const JsonClient* client = _jsonClient.Get();
  if (!client) throw JsonError("JsonManager: no JSON client is set");
  return *client;
}

}  // namespace sk
