// Shared set-up of the beach-object tests: the game test set-up with the contestant of
// tests/fixtures/game/beach/contestant.json (her body, five equipment points with their looks, effects and
// texture swaps), and helpers to put beach objects next to her and to bring her into contact with them.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/fx/material.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/collider.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/equippable_point.h"
#include "game/player/player_controller.h"
#include "tests/game/flow/game_test_scene.h"

#include <string>

namespace sk::game_test {

class BeachTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Log::SetStderr(false);
    Load("beach/contestant.json");
    player = Find("Player");
    equipment = player->GetComponent<EquipmentController>();
    tan = player->GetComponent<PlayerController>();
    Step();  // every OnStart: the points and items take WaitingForInput
  }
  void TearDown() override {
    GameTest::TearDown();
    Log::SetStderr(true);
  }

  EquippablePoint* Point(EquippablePointType type) {
    for (const Ref<EquippablePoint>& p : equipment->EquippablePoints())
      if (p && p->PointType() == type) return p.Get();
    ADD_FAILURE() << "no point " << PointTypeName(type);
    return nullptr;
  }
  SceneObject* PointPart(EquippablePointType type, const char* part) {
    return Find(std::string("Player/") + PointTypeName(type) + "/" + part);
  }
  ParticleEffect* Effect(EquippablePointType type, const char* part) {
    return PointPart(type, part)->GetComponent<ParticleEffect>();
  }
  std::shared_ptr<Texture> OutfitTexture() {
    return Assets::Load<Material>("beach/outfit_material")->GetMainTexture();
  }
  std::shared_ptr<Texture> Png(const char* name) { return Assets::Load<Texture>(std::string("beach/") + name); }

  // An object at the position with a trigger box and, when a graph is named, an animator playing it.
  SceneObject* MakeTriggerObject(const char* name, Vec3 position, Vec3 size = Vec3(1.f)) {
    SceneObject* o = engine->CreateObject(name);
    o->GetTransform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(size);
    return o;
  }
  Animator* AddAnimator(SceneObject* o, const char* graph) {
    auto* a = o->AddComponent<Animator>();
    EXPECT_TRUE(a->SetGraphPath(graph)) << graph;
    return a;
  }
  // Moves her there and runs frames until at least two physics steps have seen her there.
  void MovePlayer(Vec3 position) {
    player->GetTransform().SetPosition(position);
    Step(3);
  }
  // Far away from everything placed near the origin.
  void MovePlayerAway() { MovePlayer(Vec3(0.f, 0.92f, -100.f)); }

  SceneObject* player = nullptr;
  EquipmentController* equipment = nullptr;
  PlayerController* tan = nullptr;
};

}  // namespace sk::game_test
