#include "app_core/analytics/analytics_initializer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace sk {

SK_REGISTER_COMPONENT(AnalyticsInitializer)

// The client attaches itself to the running engine when first asked, so completions arrive at the end of a
// frame; attaching again here would replace its frame hook from inside that hook's own call.
SocialClient& AnalyticsInitializer::Social() { return social_ ? *social_ : SocialClient::Instance(); }

void AnalyticsInitializer::StartLoad(Behaviour&) {
  AnalyticsManager* manager = nullptr;
  if (AnalyticsManager* templateManager = _controllerPrefab.Get()) {
    manager = Instantiate(*templateManager);
  } else {
    // Without a template the events still have somewhere to go; the manager is made as its template would.
    Log::Error("AnalyticsInitializer on '{}': _controllerPrefab names no AnalyticsManager; one is made in code",
               GetObject().Name());
    manager = Engine::Current().CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
  }
  AnalyticsManager::Client().Initialize();
  if (manager) manager->AnalyticsSendGameStart();
  InitializeSocial();
  Log::Info("Analytics Initializer -> Init");
}

void AnalyticsInitializer::InitializeSocial() {
  Ref<AnalyticsInitializer> self(this);
  Social().Initialize([self] {
    // The service may be gone by the time the answer comes (its scene unloaded); then nobody waits for it.
    if (AnalyticsInitializer* s = self.Get()) s->OnSocialInitialized();
  });
}

void AnalyticsInitializer::OnSocialInitialized() {
  SocialClient& social = Social();
  if (social.IsInitialized()) {
    social.ActivateApp();
    _socialReady = true;
    Log::Info("Analytics Initializer -> social service ready");
    return;
  }
  Log::Error("Analytics Initializer -> social service failed to initialise; initialising it again");
  InitializeSocial();
}

}  // namespace sk
