/*
 * Turns game events into trace records as they happen, and adds a periodic sample of the game's
 * state. Attach runs when the Game scene has loaded, finds the scene's objects and subscribes to
 * them; the callbacks then write straight to the shared trace file. AfterFrame is called once per
 * frame and reads the same objects. The callbacks capture this object, so its destructor
 * unsubscribes them.
 */
#include "app/game_trace.h"

#include "app/game_names.h"
#include "engine/core/engine.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/equippable_point_type.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"
#include "engine/core/transform.h"

#include <span>

namespace sk {

GameTrace::~GameTrace() { Detach(); }

void GameTrace::Detach() {
  // Each handle is tested first: before the first Attach, or when an object was not found, there
  // is nothing to unsubscribe.
  if (GameController* g = game_.Get()) {
    g->OnGameStateChanged.Unsubscribe(stateToken_);
    g->OnLevelChanged.Unsubscribe(levelToken_);
  }
  if (PlayerController* p = player_.Get()) {
    p->OnInShadowChanged.Unsubscribe(shadeToken_);
    p->OnTanChangeStarted.Unsubscribe(tanToken_);
  }
  if (EquipmentController* e = outfit_.Get()) {
    e->OnEquip.Unsubscribe(equipToken_);
    e->OnImpact.Unsubscribe(impactToken_);
  }
  game_.Reset();
  player_.Reset();
  outfit_.Reset();
}

void GameTrace::Attach() {
  // Drops the previous subscriptions first, so loading the Game scene again does not write each
  // event twice.
  Detach();
  game_ = GameController::Instance();
  player_ = PlayerController::Instance();
  outfit_ = Engine::Current().FindAnyObjectOfType<EquipmentController>(true);
  if (GameController* g = game_.Get()) {
    stateToken_ = g->OnGameStateChanged.Subscribe([this](GameState state) {
      const GameController* g = game_.Get();
      // Levels count from 0 in the game and from 1 in the trace: level 0 is written as 1, and 0
      // here means no controller.
      file_.Write("state", {{"state", EnumText(state)}, {"level", g ? g->GetLevel() + 1LL : 0LL}});
    });
    levelToken_ = g->OnLevelChanged.Subscribe(
        [this](int level) { file_.Write("level", {{"level", static_cast<long long>(level) + 1}}); });
    // Subscribing reports only later changes, so the starting state is written by hand.
    file_.Write("state", {{"state", EnumText(g->GetGameState())}, {"level", g->GetLevel() + 1LL}});
  }
  if (PlayerController* p = player_.Get()) {
    // Taken before subscribing as the baseline: starting from false, announcements of false, true,
    // true, false write only true and false.
    inShadow_ = p->GetInShadow();
    shadeToken_ = p->OnInShadowChanged.Subscribe([this](bool inShadow) {
      if (inShadow == inShadow_) return;  // every write is announced; the trace keeps the changes
      inShadow_ = inShadow;
      file_.Write("shade", {{"inShadow", inShadow}});
    });
    tanToken_ = p->OnTanChangeStarted.Subscribe([this](float amount, float duration) {
      file_.Write("tan_change", {{"amount", Rounded(amount)}, {"duration", Rounded(duration)}});
    });
  }
  if (EquipmentController* e = outfit_.Get()) {
    equipToken_ = e->OnEquip.Subscribe([this](EquippablePointType point, bool equipped) {
      file_.Write("equip", {{"point", EnumText(point)}, {"result", equipped}});
    });
    impactToken_ = e->OnImpact.Subscribe([this](std::span<const EquippablePointType> points, bool destroyed) {
      nlohmann::json names = nlohmann::json::array();
      for (EquippablePointType p : points) names.push_back(EnumText(p));
      file_.Write("impact", {{"points", names}, {"result", destroyed}});
    });
  }
}

void GameTrace::AfterFrame() {
  // Zero or less turns sampling off, and testing that first also keeps the modulo from dividing by
  // zero. With 30, frames 30, 60 and 90 are sampled.
  if (sampleEvery_ <= 0 || Time::FrameCount() % static_cast<uint64_t>(sampleEvery_) != 0) return;
  const GameController* g = game_.Get();
  const PlayerController* p = player_.Get();
  const EquipmentController* e = outfit_.Get();
  // Without a character the position stays at 0, 0, whereas a missing controller makes its own
  // fields null.
  glm::vec3 at{0.0f};
  if (CustomCharacterController* c = CustomCharacterController::Instance()) {
    if (Transform* t = c->CharacterTransform()) at = t->Position();
  }
  file_.Write("sample", {{"state", g ? nlohmann::json(EnumText(g->GetGameState())) : nlohmann::json(nullptr)},
                         {"tan", p ? Rounded(p->GetTan()) : nlohmann::json(nullptr)},
                         {"progress", g ? Rounded(g->GetProgress()) : nlohmann::json(nullptr)},
                         {"x", Rounded(at.x, 3)},
                         {"z", Rounded(at.z, 3)},
                         {"equipped", e ? e->GetEquippedItemCount() : 0}});
}

}  // namespace sk
