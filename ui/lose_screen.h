// The ready-made lose screen. Each showing fades the backdrop in from wherever it is, fades the tap hint in
// from nothing and plays the same panel-and-headline entry as the win screen. A tap on its button raises
// onRestartClick; the button listens from the first frame of the showing until the screen is hidden.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_event.h"
#include "engine/tween/tween.h"
#include "ui/button_listener.h"

#include <vector>

namespace sk {
class UiButton;
class UiGroup;
class UiRect;
class UiText;
}  // namespace sk

namespace sk::QuickPrototyping {

class LoseScreen final : public Behaviour {
  SK_COMPONENT(LoseScreen)

 public:
  SceneEvent onRestartClick;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;

  const std::vector<Tween>& TweenList() const { return _tweenList; }

 private:
  Ref<UiRect> _winBg;
  Ref<UiText> _winText;
  Ref<UiGroup> _tapToRestartText;
  Ref<UiGroup> _bg;
  Ref<UiButton> _restartButton;
  std::vector<Tween> _tweenList;
  ButtonListener click_;
};

}  // namespace sk::QuickPrototyping
