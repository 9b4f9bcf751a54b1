/*
 * Keeps the tan and spreads each change of it to the meter, the listeners and the materials. The
 * sun's gain in OnFrame, the pick-up tween and the reset all pass through SetTan, which calls Burn
 * once the value reaches 1. OnGameStateChanged decides when the sun may add to it and clears the
 * previous attempt's tweens and fire. The skin has two writers, UpdateSkin for the current tan and
 * the tweens of AnimateSkin for the endings, so a reset has to stop the tweens first.
 * ReportProgress runs every frame, whatever the state.
 */
#include "game/player/player_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/camera_follower.h"
#include "game/player/custom_character_controller.h"
#include "game/player/finish_line.h"
#include "ui/tan_bar.h"

#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(PlayerController)

namespace {
constexpr const char* kTanAmount = "_TanAmount";
constexpr const char* kTanColor = "_TanColor";

void KillIfActive(Tween& tween) {
  if (tween.IsActive()) tween.Kill(false);
}
}  // namespace

void PlayerController::OnCreate() {
  if (PlayerController* live = instance_.Get(); live && live != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
}

void PlayerController::OnStart() {
  GameController* controller = GameController::Instance();
  if (controller) controller->SetPlayer(this);
  gameState_.Follow(this);
}

void PlayerController::OnDestroy() {
  if (!gameState_.IsFollowing()) return;
  if (GameController* controller = GameController::Instance()) {
    // Another player may have registered since; its entry stays.
    if (controller->GetPlayerController() == this) controller->SetPlayer(nullptr);
  }
}

void PlayerController::SetTan(float value) {
  // Not a number would stick forever (every later write adds to it); it counts as pale.
  _tan = std::isnan(value) ? 0.f : Clamp01(value);
  // Without a running pick-up tween the target follows the tan, so the next pick-up starts from
  // the real value. During a tween it must stay put, or the amount still to come would be lost.
  if (!_decreaseTween.IsActive()) _expectedTan = _tan;
  if (TanBar* bar = TanBar::Instance()) {
    bar->SetTan(_tan);
  } else if (!reportedNoTanBar_) {
    reportedNoTanBar_ = true;
    Log::Error("PlayerController on '{}': there is no TanBar to show the tan", GetObject().Path());
  }
  if (OnTanChanged.HasListeners()) OnTanChanged.Invoke(_tan);
  UpdateSkin(_tan);
  // Burning comes last, so the skin animation starts from the colours just written.
  if (_tan >= 1.f) Burn();
}

void PlayerController::Burn() {
  AnimateSkin(_overTanColor, _overTanDuration);
  // The Lose state stops the sun's gain, so OnFrame no longer writes the skin over the animation
  // started above.
  if (GameController* controller = GameController::Instance()) controller->SetGameState(GameState::Lose);
  for (const Ref<SceneObject>& fire : _fireObjects)
    if (SceneObject* object = fire.Get()) object->SetActive(true);
  if (CameraFollower* follower = CameraFollower::Instance()) {
    if (Animator* cameraAnimator = follower->GetObject().GetComponentInChildren<Animator>())
      cameraAnimator->SetTrigger("burn");
  }
  if (CustomCharacterController* character = CustomCharacterController::Instance()) character->SetIsWalking(false);
  if (Animator* model = GetObject().GetComponentInChildren<Animator>()) model->SetTrigger("agony");
}

void PlayerController::SetInShadow(bool value) {
  _inShadow = value;
  if (OnInShadowChanged.HasListeners()) OnInShadowChanged.Invoke(value);
}

// A negative amount lightens her. At a tan of 0.5, a change of -0.2 aims at 0.3; a second one
// halfway, at 0.4, aims at 0.1 rather than 0.2. The tween runs between fixed ends, so sun gain
// added meanwhile is overwritten by its next step.
void PlayerController::DecreaseTan(float tanAmount, float duration) {
  KillIfActive(_decreaseTween);
  _expectedTan = Clamp01(_expectedTan + tanAmount);
  _decreaseTween =
      TweenFloatFromTo(this, _tan, _expectedTan, duration, [this](float value) { UpdateTanValueCallback(value); });
  OnTanChangeStarted.Invoke(tanAmount, duration);
}

void PlayerController::UpdateTanValueCallback(float value) { SetTan(value); }

void PlayerController::OnFrame() {
  if (!_cantGainTan) {
    const float gain = _inShadow ? 0.f : _defaultTanGainPerSec;
    // In the shade the gain is 0 but the write still happens, so OnTanChanged is raised every
    // frame of play. At the default 0.04 per second, a pale contestant burns after 25 seconds of
    // sun.
    SetTan(_tan + gain * Time::DeltaTime());
  }
  ReportProgress();
}

void PlayerController::ReportProgress() {
  GameController* controller = GameController::Instance();
  CustomCharacterController* character = CustomCharacterController::Instance();
  Vec3 finish;
  if (!controller || !character || !FinishLinePosition(finish)) {
    if (!reportedNoProgress_) {
      reportedNoProgress_ = true;
      Log::Error("PlayerController on '{}': the run progress needs a GameController, a CustomCharacterController "
                 "and a finish line",
                 GetObject().Path());
    }
    return;
  }
  // With the start at z 0 and the finish at 200, standing at 50 reports 0.25 and standing at 210
  // reports 1.05. Absolute distances let the course run either way along z.
  const float z0 = character->StartPos().z;
  const float length = std::abs(finish.z - z0);
  if (length <= 0.f) {
    if (!reportedNoProgress_) {
      reportedNoProgress_ = true;
      Log::Error("PlayerController on '{}': the finish line lies at the start's z ({}); the progress stays at {}",
                 GetObject().Path(), z0, controller->GetProgress());
    }
    return;
  }
  // A working frame rearms the report, so a later failure is logged again.
  reportedNoProgress_ = false;
  const float z = character->GetTransform().Position().z;
  controller->SetProgress(std::abs(z - z0) / length);
}

void PlayerController::UpdateSkin(float tan) {
  for (const Asset<Material>& material : _materials) {
    if (!material) continue;
    material->SetFloat(kTanAmount, _tanAmountCurve.Evaluate(tan));
    material->SetColor(kTanColor, _tanGradient.Evaluate(tan));
  }
}

void PlayerController::KillSkinTweens() {
  for (Tween& tween : _overTanTweens) KillIfActive(tween);
  _overTanTweens.clear();
}

// Starts two tweens per material, one for the colour and one for the amount. Older ones are killed
// first, or both sets would write the same properties. The amount ends at _overTanAmount for a
// burn and a win alike; only colour and duration come from the caller.
void PlayerController::AnimateSkin(Color color, float duration) {
  KillSkinTweens();
  for (const Asset<Material>& asset : _materials) {
    if (!asset) continue;
    // The shared pointer keeps the material alive for as long as its tweens run.
    std::shared_ptr<Material> material = asset.Shared();
    _overTanTweens.push_back(TweenColor(
        this, [material] { return material->GetColor(kTanColor); },
        [material](Color c) { material->SetColor(kTanColor, c); }, color, duration));
    _overTanTweens.push_back(TweenFloat(
        this, [material] { return material->GetFloat(kTanAmount); },
        [material](float f) { material->SetFloat(kTanAmount, f); }, _overTanAmount, duration));
  }
}

void PlayerController::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::WaitingForInput:
      // Both kinds of tween must end before SetTan(0): a skin tween would paint over the pale
      // skin, and a running pick-up tween would keep _expectedTan at its old target and raise the
      // tan again.
      KillSkinTweens();
      KillIfActive(_decreaseTween);
      for (const Ref<SceneObject>& fire : _fireObjects)
        if (SceneObject* object = fire.Get()) object->SetActive(false);
      SetTan(0.f);
      _cantGainTan = true;
      // The reset's teleport takes her out of any shade zone without an exit call (her collider leaves the
      // world and comes back), so the flag would outlive the attempt. Every attempt starts in the sun; a
      // zone she stands in at the start sets it again at its next physics step.
      SetInShadow(false);
      break;
    case GameState::Gameplay:
      _cantGainTan = false;
      break;
    case GameState::Finish:
    case GameState::Lose:
      _cantGainTan = true;
      break;
    case GameState::Win:
      _cantGainTan = true;
      // The comparison is strict: with the default limit of 0.7, a tan of 0.8 starts the
      // animation, while a lower tan leaves the skin as it is.
      if (_tan > _maxTanAmount) AnimateSkin(_tanGradient.Evaluate(_maxTanValue), _maxTanDuration);
      break;
    default:
      break;
  }
}

void PlayerController::Reflect(FieldVisitor& v) {
  v.Field("_defaultTanGainPerSec", _defaultTanGainPerSec);
  v.Field("_materials", _materials);
  v.Field("_tanGradient", _tanGradient);
  v.Field("_tanAmountCurve", _tanAmountCurve);
  v.Field("_overTanColor", _overTanColor);
  v.Field("_overTanAmount", _overTanAmount);
  v.Field("_overTanDuration", _overTanDuration);
  v.Field("_maxTanValue", _maxTanValue);
  v.Field("_maxTanAmount", _maxTanAmount);
  v.Field("_maxTanDuration", _maxTanDuration);
  v.Field("_fireObjects", _fireObjects);
}

}  // namespace sk
