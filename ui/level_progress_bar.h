// The level progress bar: a fill showing the run's progress (set directly, never smoothed), the 1-based
// level number, and a finish icon punched when the finish line is crossed. The label changes only before
// the first frame and when the game controller announces a level change.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/flow/game_state.h"

namespace sk {

class UiImage;
class UiRect;
class UiText;

class LevelProgressBar final : public Behaviour {
  SK_COMPONENT(LevelProgressBar)

 public:
  // Shows level + 1 (level 0 shows "1").
  void SetLevel(int level);
  float GetProgress() const;
  void SetProgress(float progress);

  void OnGameStateChanged(GameState state);
  void OnLevelChanged(int level);
  void OnProgressChanged(float progress);

  void OnStart() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void CompletePunch();

  Ref<UiImage> _progressFill;
  Ref<UiText> _levelText;
  Ref<UiRect> _finishRT;
  float _finishPunchScale = 0;
  float _finishPunchDuration = 0;
  Tween _tween;
  bool subscribed_ = false;
};

}  // namespace sk
