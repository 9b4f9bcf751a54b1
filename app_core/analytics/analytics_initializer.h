// The start-up service that brings up the outside services the game reports to: it makes the analytics
// manager from its template, initialises the analytics service, sends the game-start event, then asks the
// social service to initialise, again and again until it succeeds. It reports loaded once the social
// service is ready, so the start-up does not leave the first scene before that.
#pragma once

#include "app_core/analytics/analytics_manager.h"
#include "app_core/settings/service_initializer.h"
#include "app_core/settings/template_component.h"
#include "engine/services/social_client.h"

namespace sk {

class AnalyticsInitializer final : public ServiceInitializer {
  SK_COMPONENT(AnalyticsInitializer)
 public:
  void StartLoad(Behaviour& caller) override;
  bool IsLoaded() override { return _socialReady; }

  // The social client used; the shared one unless a test sets another (null returns to it).
  static void SetSocialClient(SocialClient* client) { social_ = client; }
  static SocialClient& Social();

  void Reflect(FieldVisitor& v) override { v.Field("_controllerPrefab", _controllerPrefab); }
  TemplateComponent<AnalyticsManager> _controllerPrefab;

 private:
  void InitializeSocial();
  void OnSocialInitialized();

  bool _socialReady = false;
  static inline SocialClient* social_ = nullptr;
};

}  // namespace sk
