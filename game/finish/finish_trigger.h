// The finish line of a level: the far end of the run's progress (Position), and the podium ceremony. When
// the contestant's body crosses it the state becomes Finish, she is walked in front of the podium, then to
// first place (enough worn pieces) or third (too few) beside two rivals, and two seconds of real time after
// she stands on her block the state becomes Win or Lose. The line is the live Instance only while enabled.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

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

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

  // For scenes built in code.
  void Configure(std::vector<Ref<Pedestal>> pedestals, CompetitionGirls* competitionGirls, Transform* startTransform,
                 int equippedItemsForWin = 3, float moveDuration = 2);

 private:
  void MoveToStart(EquipmentController* equipment, CustomCharacterController* character);
  void PlaceOnPodium(EquipmentController* equipment, CustomCharacterController* character);
  void ContestantArrived(Transform* body, CustomCharacterController* character, Pedestal* pedestal, bool win);
  void RivalArrived(CompetitionGirl* girl, Pedestal* pedestal, const char* trigger);
  void MoveRival(CompetitionGirl* girl, Pedestal* pedestal, Vec3 firstOffset, Vec3 secondOffset,
                 const char* trigger);
  void KillCeremony();
  Tween& Keep(Tween tween);

  std::vector<Ref<Pedestal>> _pedestals;
  Ref<CompetitionGirls> _competitionGirls;
  Ref<Transform> _startTransform;
  int32_t _equippedItemsForWin = 3;
  float _moveDuration = 2;
  // The ceremony's running tweens and delayed calls.
  std::vector<Tween> ceremony_;
  static inline Ref<FinishTrigger> instance_;
};

}  // namespace sk
