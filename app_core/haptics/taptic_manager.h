// The one way to ask for haptic feedback: forwards a kind to the back-end the settings name, as long as
// the settings' `tapticEnabled` and the player's stored vibration switch are on at the moment of the call.
// The back-end is taken once, at creation. One per run, kept across scene loads
// (engine/core/persistent_singleton.h).
#pragma once

#include "app_core/settings/taptic_client.h"
#include "engine/core/component.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/event.h"

namespace sk {

class TapticManager final : public Behaviour {
  SK_COMPONENT(TapticManager)
 public:
  // The live manager, or null.
  static TapticManager* Instance() { return PersistentSingleton<TapticManager>::Get(); }

  void Call(TapticType tapticType);
  TapticClient* GetTapticClient() const { return _tapticClient.Get(); }

  void OnCreate() override;

 private:
  Ref<TapticClient> _tapticClient;
};

// On a control: a tap on the UiButton or UiTapArea of the same object plays `_tapticType`. Scenes may also
// call its method "Play" from any event.
class TapticButton final : public Behaviour {
  SK_COMPONENT(TapticButton)
 public:
  TapticType GetTapticType() const { return _tapticType; }
  void SetTapticType(TapticType t) { _tapticType = t; }

  // Nothing happens without a haptics manager.
  void Play();

  void OnEnable() override;
  void OnStart() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override {
    v.Field("_tapticType", _tapticType);
    v.Method("Play", &TapticButton::Play);
  }

 private:
  void Listen();

  TapticType _tapticType = TapticType::Selection;
  EventToken buttonToken_;
  EventToken tapToken_;
};

}  // namespace sk
