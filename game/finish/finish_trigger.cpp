/*
 * Runs the finish ceremony as a chain in which the end of one tween starts the next stage. A body
 * with equipment crossing the line is walked to the start spot, its worn items decide the outcome,
 * and contestant and rivals then move to their blocks at the same time. The contestant's arrival
 * schedules the final state. The tweens and delayed calls started here go into one list, so an
 * early end can stop them together, and ceremonyRunning_ tells the handlers whether a ceremony is
 * under way.
 */
#include "game/finish/finish_trigger.h"

#include "app_core/extensions/tween_extensions.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/beach/equipment_controller.h"
#include "game/finish/competition_girls.h"
#include "game/finish/pedestal.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/camera_follower.h"
#include "game/player/custom_character_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(FinishTrigger)

namespace {
constexpr float kStepUpDuration = 0.9f;
// The walks to the blocks start together. At normal speed the contestant arrives after 0.9 seconds
// and the rivals after 1.5, so the result, due at 0.9 + 2 = 2.9 seconds, comes after everyone has
// arrived.
constexpr float kRivalWalkDuration = 1.5f;
constexpr float kTurnDuration = 0.5f;
// Real seconds, held while the game is paused: root motion takes over after this, and the result comes this
// long after she stands up.
constexpr float kRootMotionDelay = 0.5f;
constexpr float kResultDelay = 2.f;
constexpr int kPathSubdivisions = 10;
constexpr float kRivalLookAhead = 0.01f;

// Without a controller the state is dropped with an error, and the ceremony's movements still go
// on.
void WriteState(GameState state) {
  if (GameController* controller = GameController::Instance()) {
    controller->SetGameState(state);
    return;
  }
  Log::Error("FinishTrigger: there is no GameController; the state {} is not written", GameStateName(state));
}

// The spot is read before Activate moves the block. The walker is parented to the block on arrival
// and is carried by it from then on.
Vec3 StandingSpot(Pedestal& block) {
  Transform* place = block.PlacePosition();
  return place ? place->Position() : block.GetTransform().Position();
}
}  // namespace

Vec3 FinishTrigger::Position() const { return GetTransform().Position(); }

void FinishTrigger::OnEnable() {
  if (instance_ && instance_.Get() != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
}

void FinishTrigger::OnDisable() {
  // A duplicate being disabled must not clear the registration of the line that is live.
  if (instance_.Get() == this) instance_.Reset();
}

void FinishTrigger::OnStart() {
  gameState_.Follow(this);
}

void FinishTrigger::OnDestroy() {
  // The callbacks capture this object, so they must not outlive it.
  KillCeremony();
}

void FinishTrigger::OnGameStateChanged(GameState state) {
  // The ceremony's own writes of Finish, Win and Lose also arrive here and must not end it.
  if (state != GameState::WaitingForInput || !ceremonyRunning_) return;
  // An attempt restarted mid-ceremony: nothing of it may move her or write a result later.
  KillCeremony();
  if (Transform* body = body_.Get()) {
    if (body->Parent()) {
      for (const Ref<Pedestal>& block : _pedestals)
        if (block && body->Parent() == &block->GetTransform()) body->SetParent(nullptr, true);
    }
  }
}

void FinishTrigger::KillCeremony() {
  // The tweens are killed before the list is cleared, because the list holds the handles needed to
  // stop them.
  for (Tween& t : ceremony_) t.Kill();
  ceremony_.clear();
  held_.Clear();
  ceremonyRunning_ = false;
}

// Places count from zero here and from one in the log, so a missing _pedestals[2] is reported as
// place 3.
Pedestal* FinishTrigger::Block(size_t place) const {
  Pedestal* block = place < _pedestals.size() ? _pedestals[place].Get() : nullptr;
  if (!block)
    Log::Error("FinishTrigger on '{}': _pedestals[{}] is missing; whoever takes place {} stays off the podium",
               GetObject().Path(), place, place + 1);
  return block;
}

void FinishTrigger::OnTriggerEnter(Collider& other) {
  EquipmentController* equipment = other.GetComponent<EquipmentController>();
  if (!equipment) return;
  // One ceremony at a time: a body crossing the line again while it runs changes nothing.
  if (ceremonyRunning_) return;
  KillCeremony();
  // The flag is raised before Finish is written. A listener may set WaitingForInput inside that
  // call, and OnGameStateChanged only ends a ceremony whose flag is up; the check after the write
  // then finds it lowered.
  ceremonyRunning_ = true;
  equipment_ = equipment;
  body_ = &equipment->GetTransform();
  character_ = equipment->GetComponent<CustomCharacterController>();
  WriteState(GameState::Finish);
  if (!ceremonyRunning_) return;  // a listener restarted the attempt
  MoveToStart();
}

void FinishTrigger::MoveToStart() {
  Transform* body = body_.Get();
  if (!body) return;
  if (CameraFollower* camera = CameraFollower::Instance()) camera->StartEnd();
  // Switched off before the walk tween begins to write her position, so that the two do not both
  // drive it.
  if (CustomCharacterController* character = character_.Get()) character->SetApplyCCMotion(false);
  Transform* start = _startTransform.Get();
  if (!start)
    Log::Error("FinishTrigger on '{}': _startTransform is not set; she waits where she crossed", GetObject().Path());
  // Without a start spot the target is where she already is. The tween still lasts _moveDuration,
  // and its completion still leads to the podium stage.
  const Vec3 to = start ? start->Position() : body->Position();
  Tween walk = TweenPosition(body, to, _moveDuration);
  walk.SetEase(Ease::Linear).OnComplete([this] { PlaceOnPodium(); });
  Keep(walk);
}

void FinishTrigger::PlaceOnPodium() {
  if (CameraFollower* camera = CameraFollower::Instance()) camera->SetIsFollowing(false);
  EquipmentController* equipment = equipment_.Get();
  Transform* body = body_.Get();
  if (!equipment || !body) {
    Log::Error("FinishTrigger on '{}': the contestant was removed during the ceremony", GetObject().Path());
    KillCeremony();
    return;
  }
  // Reaching the threshold is enough: with the default of 3, three items win and two lose.
  const bool win = equipment->GetEquippedItemCount() >= _equippedItemsForWin;
  // She takes index 0 or 2 and the rivals fill the rest in order. A win gives Girl12 index 1 and
  // Girl23 index 2; a loss gives them 0 and 1.
  Pedestal* hers = Block(win ? 0 : 2);
  Pedestal* block12 = Block(win ? 1 : 0);
  Pedestal* block23 = Block(win ? 2 : 1);

  // With no block she steps to her own position, so the tween still completes and the result is
  // still reached.
  const Vec3 spot = hers ? StandingSpot(*hers) : body->Position();
  Tween stepUp = TweenPosition(body, spot, kStepUpDuration);
  // The callback holds a reference instead of the raw pointer, since the block may be removed
  // during the walk and then reads as null.
  Ref<Pedestal> herBlock = hers;
  stepUp.SetEase(Ease::Linear).OnComplete([this, herBlock, win] { ContestantArrived(herBlock.Get(), win); });
  Keep(stepUp);

  CompetitionGirls* girls = _competitionGirls.Get();
  if (!girls)
    Log::Error("FinishTrigger on '{}': _competitionGirls is not set; she stands alone", GetObject().Path());
  CompetitionGirl* girl12 = girls ? girls->Girl12() : nullptr;
  CompetitionGirl* girl23 = girls ? girls->Girl23() : nullptr;
  MoveRival(girl12, block12, Vec3(0.f, 0.f, -0.9f), Vec3(0.f, 0.f, 0.75f), win ? "mid" : "win");
  MoveRival(girl23, block23, Vec3(0.f, 0.f, -0.5f), Vec3(0.f, 0.f, win ? 0.95f : 2.5f), win ? "sad" : "mid");
}

void FinishTrigger::ContestantArrived(Pedestal* block, bool win) {
  Transform* body = body_.Get();
  if (!body) {
    KillCeremony();
    return;
  }
  if (CustomCharacterController* character = character_.Get()) character->SetIsWalking(false);
  // The target lies one unit along negative Z from her own position, so she turns to the same
  // world direction wherever she stands.
  Keep(TweenLookAt(body, body->Position() + Vec3(0.f, 0.f, -1.f), kTurnDuration));
  if (block) {
    // She becomes a child of the block before it starts to move; otherwise it would rise without
    // her.
    body->SetParent(&block->GetTransform(), true);
    block->Activate();
  }
  Ref<Animator> animator = body->GetObject().GetComponentInChildren<Animator>();
  if (animator) animator->SetTrigger(win ? "win" : "sad");
  Tween rootMotion = DelayedCall(this, kRootMotionDelay, [animator] {
    if (animator) animator->SetApplyRootMotion(true);
  });
  // Kept in two places: held_ lets a pause hold the wait, and the ceremony list lets KillCeremony
  // cancel it.
  Keep(held_.Keep(rootMotion));
  Tween result = DelayedCall(this, kResultDelay, [this, win] {
    // She is detached here because once the flag is down, a later WaitingForInput returns early
    // and no longer takes her off the block.
    if (Transform* b = body_.Get()) b->SetParent(nullptr, true);
    ceremonyRunning_ = false;
    ceremony_.clear();
    held_.Clear();
    WriteState(win ? GameState::Win : GameState::Lose);
  });
  Keep(held_.Keep(result));
}

void FinishTrigger::MoveRival(CompetitionGirl* girl, Pedestal* block, Vec3 firstOffset, Vec3 secondOffset,
                              const char* trigger) {
  // A rival not drawn for this attempt (no candidate was left) or not shown is left out.
  if (!girl || !girl->GetObject().ActiveInHierarchy() || !block) return;
  if (Animator* animator = girl->GetAnimator()) animator->SetBool("isWalking", true);
  const Vec3 s = girl->GetTransform().Position();
  const Vec3 p = StandingSpot(*block);
  // The curve starts where the rival stands, is shaped by two control points and ends on the spot.
  // With the spot at z 4 and a second offset of 0.75, the second control point is at z 4.75, so
  // she arrives heading towards negative Z, the way the contestant turns to face.
  const BezierSegment segment{s + firstOffset, p + secondOffset, p};
  PathOptions options;
  options.subdivisions = kPathSubdivisions;
  options.lookAhead = kRivalLookAhead;
  Tween walk = TweenBezierPath(&girl->GetTransform(), std::span<const BezierSegment>(&segment, 1),
                               kRivalWalkDuration, options);
  Ref<CompetitionGirl> who = girl;
  Ref<Pedestal> where = block;
  // The trigger name is captured as a bare pointer, so it must outlive the walk; the callers pass
  // string literals.
  walk.SetEase(Ease::Linear).OnComplete([this, who, where, trigger] { RivalArrived(who, where, trigger); });
  Keep(walk);
}

void FinishTrigger::RivalArrived(const Ref<CompetitionGirl>& girl, const Ref<Pedestal>& block, const char* trigger) {
  // If the rival or her block was removed during the walk, the rest of her steps are dropped and
  // the others carry on.
  if (!girl || !block) return;
  Ref<Animator> animator = girl->GetAnimator();
  if (animator) animator->SetTrigger(trigger);
  Tween rootMotion = DelayedCall(this, kRootMotionDelay, [animator] {
    if (animator) animator->SetApplyRootMotion(true);
  });
  Keep(held_.Keep(rootMotion));
  girl->GetTransform().SetParent(&block->GetTransform(), true);
  block->Activate();
}

void FinishTrigger::Reflect(FieldVisitor& v) {
  v.Field("_pedestals", _pedestals);
  v.Field("_competitionGirls", _competitionGirls);
  v.Field("_startTransform", _startTransform);
  v.Field("_equippedItemsForWin", _equippedItemsForWin);
  v.Field("_moveDuration", _moveDuration);
}

}  // namespace sk
