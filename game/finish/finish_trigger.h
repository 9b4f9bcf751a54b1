// The finish line of a level: the far end of the run's progress (Position), and the podium ceremony. When
// the contestant's body crosses it the state becomes Finish, she is walked in front of the podium, then to
// first place (enough worn pieces) or third (too few) beside two rivals, and two seconds of real time after
// she stands on her block (time that a pause of the game holds) the state becomes Win or Lose. The line is
// the live Instance only while enabled.
// A ceremony runs once at a time, and a WaitingForInput in the middle of one ends it and takes the contestant
// off her block, so nothing of it reaches into the next attempt. A missing rival or block leaves out only her
// or its own steps.
#pragma once

#include "app_core/time/pause_hold.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <vector>

namespace sk {

class Animator;
class Collider;
class CompetitionGirl;
class CompetitionGirls;
class CustomCharacterController;
class EquipmentController;
class Pedestal;
class Transform;

class FinishTrigger final : public Behaviour {
  SK_COMPONENT(FinishTrigger)

 public:
  // The enabled finish line, or null.
  static FinishTrigger* Instance() { return instance_.Get(); }

  // The finish line's world position.
  Vec3 Position() const;

  int EquippedItemsForWin() const { return _equippedItemsForWin; }
  float MoveDuration() const { return _moveDuration; }
  bool CeremonyRunning() const { return ceremonyRunning_; }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void MoveToStart();
  void PlaceOnPodium();
  void ContestantArrived(Pedestal* pedestal, bool win);
  void MoveRival(CompetitionGirl* girl, Pedestal* pedestal, Vec3 firstOffset, Vec3 secondOffset,
                 const char* trigger);
  void RivalArrived(const Ref<CompetitionGirl>& girl, const Ref<Pedestal>& pedestal, const char* trigger);
  Pedestal* Block(size_t place) const;
  void KillCeremony();
  void Keep(Tween tween) { ceremony_.push_back(tween); }

  std::vector<Ref<Pedestal>> _pedestals;
  Ref<CompetitionGirls> _competitionGirls;
  Ref<Transform> _startTransform;
  int32_t _equippedItemsForWin = 3;
  float _moveDuration = 2;
  // The ceremony's running tweens and delayed calls, and who it places.
  std::vector<Tween> ceremony_;
  // Its real-time waits, which the game's pause holds (a pause on the podium neither shortens nor skips it).
  PauseHold held_;
  bool ceremonyRunning_ = false;
  Ref<EquipmentController> equipment_;
  Ref<CustomCharacterController> character_;
  Ref<Transform> body_;
  GameStateSubscription gameState_;
  static inline Ref<FinishTrigger> instance_;
};

}  // namespace sk
