// The ready-made win screen. Each showing plays its entry from the beginning: the celebration effect, the
// tap hint fading in, the panel opening and the headline popping in and pulsing, and (when there is one) the
// unlock panel fading in after 2 s. A tap on its button raises onContinueClick; the button listens from the
// first frame of the showing until the screen is hidden.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_event.h"
#include "engine/tween/tween.h"
#include "ui/button_listener.h"

#include <vector>

namespace sk {
class ParticleEffect;
class UiButton;
class UiGroup;
class UiRect;
class UiText;
}  // namespace sk

namespace sk::QuickPrototyping {

class WinScreen final : public Behaviour {
  SK_COMPONENT(WinScreen)

 public:
  UiGroup* UnlockLocation() const;
  SceneEvent onContinueClick;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;

  const std::vector<Tween>& TweenList() const { return _tweenList; }

 private:
  Ref<ParticleEffect> _winParticle;
  Ref<UiRect> _winBg;
  Ref<UiText> _winText;
  Ref<UiGroup> _tapToContinueText;
  Ref<UiButton> _continueButton;
  Ref<UiGroup> _unlockLocation;
  std::vector<Tween> _tweenList;
  ButtonListener click_;
};

}  // namespace sk::QuickPrototyping
