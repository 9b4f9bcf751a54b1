// The contestant's tan (0 pale .. 1 burnt) and the run's progress. Every frame the sun adds its gain (none in
// the shade, none outside play) through the tan write, which clamps, refreshes the meter and the skin, and
// burns her at 1: the state becomes Lose, the fire shows and the burn animations start. Pick-ups change the
// tan with a smooth animation whose targets build on one another. Every attempt starts out of the shade. The progress is her distance from the
// start over the finish line's distance, unclamped.
#pragma once

#include "engine/anim/gradient.h"
#include "engine/anim/response_curve.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/fx/material.h"
#include "engine/serial/assets.h"
#include "engine/tween/tween.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <memory>
#include <vector>

namespace sk {

class SceneObject;

class PlayerController final : public Behaviour {
  SK_COMPONENT(PlayerController)

 public:
  static PlayerController* Instance() { return instance_.Get(); }

  float GetTan() const { return _tan; }
  // The tan write.
  void SetTan(float value);
  bool GetInShadow() const { return _inShadow; }
  // Stores and announces every write, also of an unchanged value.
  void SetInShadow(bool value);

  // Starts a smooth change of the tan by tanAmount (added) over duration seconds; the target builds on the
  // previous target, so quick successive pick-ups add up.
  void DecreaseTan(float tanAmount, float duration);
  void UpdateTanValueCallback(float value);

  Event<float> OnTanChanged;
  Event<bool> OnInShadowChanged;
  // Raised by every DecreaseTan with its amount and duration, as the smooth change starts.
  Event<float, float> OnTanChangeStarted;

  void OnGameStateChanged(GameState state);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

  float ExpectedTan() const { return _expectedTan; }
  bool CantGainTan() const { return _cantGainTan; }

 private:
  void UpdateSkin(float tan);
  void AnimateSkin(Color color, float duration);
  void KillSkinTweens();
  void Burn();
  void ReportProgress();

  float _tan = 0;
  bool _inShadow = false;
  float _defaultTanGainPerSec = 0.04f;
  bool _cantGainTan = false;
  std::vector<Asset<Material>> _materials;
  Gradient _tanGradient;
  ResponseCurve _tanAmountCurve;
  Color _overTanColor{1.f, 0.f, 0.f, 1.f};
  float _overTanAmount = 0.7f;
  float _overTanDuration = 2;
  float _maxTanValue = 1;
  float _maxTanAmount = 0.7f;
  float _maxTanDuration = 2;
  std::vector<Ref<SceneObject>> _fireObjects;
  std::vector<Tween> _overTanTweens;
  float _expectedTan = 0;
  Tween _decreaseTween;
  GameStateSubscription gameState_;
  // A missing peer is reported once, not every frame.
  bool reportedNoTanBar_ = false;
  bool reportedNoProgress_ = false;
  static inline Ref<PlayerController> instance_;
};

}  // namespace sk
