// Outfit equipment: equipping a point in each of its states, strikes by priority with at most one piece per
// strike, the count of worn good pieces, pick-ups consumed whether or not they fit, and the reset.
#include "game/beach/equippable_item.h"
#include "engine/core/noise.h"
#include "engine/physics/character_mover.h"
#include "tests/game/beach/beach_scene.h"

#include <functional>
#include <vector>

namespace sk::game_test {
namespace {

using enum EquippablePointType;

// Puts pieces on the five points of the player's outfit and takes them off again, either directly
// through a point's Equip or through a pick-up she walks into, and checks what each change leaves
// behind. Strikes mostly go through the equipment controller, which picks the point from a list,
// and the game controller's Restart empties everything between cases. The outfit material is
// shared state that a reset does not restore, so tests that look for a texture swap set the
// texture to null first. The last two tests build controllers of their own with a missing or a
// doubled point.
class EquipmentTest : public BeachTest {
 protected:
  // The fields are set after AddComponent but before the Step, because OnStart runs in that Step
  // and needs the collider and the animator in place. The collider comes with the trigger object.
  EquippableItem* MakeItem(EquippablePointType type, Vec3 position) {
    SceneObject* o = MakeTriggerObject("Item", position);
    Animator* animator = AddAnimator(o, "beach/item_graph");
    auto* item = o->AddComponent<EquippableItem>();
    SetFields(*item, {{"_pointType", PointTypeName(type)},
                      {"_trigger", RefTo(o->GetComponent<BoxCollider>())},
                      {"_animator", RefTo(animator)}});
    Step();  // its OnStart: laid out for WaitingForInput
    return item;
  }
  void Wear(std::initializer_list<EquippablePointType> types) {
    // Equip must accept each piece, so a type that is already worn fails here; a destroyed one may
    // be put on again. ASSERT_TRUE leaves only this helper, not the calling test, which carries on
    // with the remaining lines.
    for (EquippablePointType t : types) ASSERT_TRUE(Point(t)->Equip(nullptr)) << PointTypeName(t);
  }
  EquippablePointState State(EquippablePointType t) { return Point(t)->PointState(); }
};

// Each case brings Top into one state and then equips it once more. For "destroyed", the piece
// goes on, the strike brings the count to 0, and the second Equip is accepted and brings it back
// to 1. For "equipped", the second Equip is refused and the count stays 1.
TEST_F(EquipmentTest, EquipOnEachPointState) {
  struct Case {
    const char* name;
    std::vector<bool> strikesBefore;  // true: equip then strike, false: equip only; empty: nothing
    bool accepted;
    int countAfter;
  };
  const Case cases[] = {
      {"empty", {}, true, 1},
      {"equipped", {false}, false, 1},
      {"destroyed", {true}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before leaves Top equipped, and Wear would fail on it without this reset.
    controller->Restart();
    for (bool strike : c.strikesBefore) {
      Wear({Top});
      // Strikes the point itself, so the controller's search through a list of types plays no part
      // here.
      if (strike) { ASSERT_TRUE(Point(Top)->TakeImpact()); }
    }
    // Marks the texture slot and the equip effect, so an untouched point shows as untouched.
    auto material = Assets::Load<Material>("beach/outfit_material");
    material->SetMainTexture(nullptr);
    Effect(Top, "EquipPs")->Stop(true, ParticleStopBehavior::StopEmittingAndClear);

    EXPECT_EQ(Point(Top)->Equip(nullptr), c.accepted);
    EXPECT_EQ(State(Top), EquippablePointState::Equipped);
    EXPECT_EQ(equipment->GetEquippedItemCount(), c.countAfter);
    // Both sides are compared as flags: for the refused case the texture is still null, the
    // comparison is false, and that matches accepted being false.
    EXPECT_EQ(material->GetMainTexture() == Png("outfit_good.png"), c.accepted) << "good texture applied";
    EXPECT_EQ(Effect(Top, "EquipPs")->IsEmitting(), c.accepted);
    EXPECT_TRUE(PointPart(Top, "Good")->ActiveSelf());
    EXPECT_FALSE(PointPart(Top, "Destroyed")->ActiveSelf());
    EXPECT_FALSE(Effect(Top, "ImpactPs")->IsEmitting()) << "a good piece stops the strike's effects";
    EXPECT_FALSE(Effect(Top, "DestroyedPs")->IsEmitting());
  }
}

// Head is the point with an "Empty" part in this scene. The part is visible only while nothing has
// been put on: a destroyed piece still covers it, and the reset test below checks that a restart
// shows it again.
TEST_F(EquipmentTest, EquipHidesTheOptionalEmptyLookAndAStrikeLeavesItHidden) {
  EXPECT_TRUE(PointPart(Head, "Empty")->ActiveSelf());
  Wear({Head});
  EXPECT_FALSE(PointPart(Head, "Empty")->ActiveSelf());
  ASSERT_TRUE(equipment->TakeImpact(std::vector{Head}));
  EXPECT_FALSE(PointPart(Head, "Empty")->ActiveSelf());
  EXPECT_TRUE(PointPart(Head, "Destroyed")->ActiveSelf());
  EXPECT_FALSE(PointPart(Head, "Good")->ActiveSelf());
  EXPECT_TRUE(Effect(Head, "DestroyedPs1")->IsEmitting()) << "the second destruction effect plays where it is set";
  EXPECT_EQ(OutfitTexture(), Png("outfit_bad.png"));
}

// Flip-flops are worn on both feet: the second parts of the good and the torn look go with the first.
TEST_F(EquipmentTest, APieceWornInTwoPlacesShowsAndHidesBothParts) {
  auto shown = [&](const char* part) { return PointPart(Foots, part)->ActiveSelf(); };
  // The steps are one running story, not independent cases: each starts from the state the
  // previous one left, so their order matters. "worn again" relies on a destroyed point accepting
  // a new piece.
  const struct {
    const char* when;
    std::function<void()> act;
    bool good, destroyed;
  } steps[] = {
      {"laid out", [] {}, false, false},
      {"worn", [&] { Wear({Foots}); }, true, false},
      {"struck", [&] { ASSERT_TRUE(equipment->TakeImpact(std::vector{Foots})); }, false, true},
      {"worn again", [&] { Wear({Foots}); }, true, false},
      {"struck again", [&] { ASSERT_TRUE(equipment->TakeImpact(std::vector{Foots})); }, false, true},
      {"reset", [&] { controller->Restart(); }, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.when);
    s.act();
    EXPECT_EQ(shown("Good"), s.good);
    EXPECT_EQ(shown("Good1"), s.good);
    EXPECT_EQ(shown("Destroyed"), s.destroyed);
    EXPECT_EQ(shown("Destroyed1"), s.destroyed);
  }
}

// The order of the strike list decides, not the order in which pieces were put on. With all five
// worn and the list {Foots, Head}, Foots is destroyed, Head stays good and the count is 5 - 1 = 4.
// A type listed twice costs no second piece, and types that are not worn are passed over.
TEST_F(EquipmentTest, TakeImpactStrikesTheFirstWornPointOfTheListOnly) {
  struct Case {
    const char* name;
    std::vector<EquippablePointType> worn;
    std::vector<EquippablePointType> strike;
    bool hit;
    std::vector<EquippablePointType> destroyed;
  };
  const Case cases[] = {
      {"only the later one worn", {Bottom}, {Top, Bottom}, true, {Bottom}},
      {"both worn: the first only", {Top, Bottom}, {Top, Bottom}, true, {Top}},
      {"a type twice", {Top, Bottom}, {Top, Top}, true, {Top}},
      {"empty list", {Top}, {}, false, {}},
      {"nothing of the list worn", {Foots}, {Head, Face, Top}, false, {}},
      {"all five worn, one strike", {Head, Face, Top, Bottom, Foots}, {Foots, Head}, true, {Foots}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->Restart();
    // Wear takes an initializer_list, which a vector does not convert to, so the pieces go on one
    // at a time.
    for (EquippablePointType t : c.worn) Wear({t});
    EXPECT_EQ(equipment->TakeImpact(c.strike), c.hit);
    int destroyedCount = 0;
    // Goes through all five points, not just those in the case, so that a strike spilling over to
    // an unlisted point is noticed too.
    for (EquippablePointType t : {Head, Face, Top, Bottom, Foots}) {
      const bool shouldBeDestroyed = std::find(c.destroyed.begin(), c.destroyed.end(), t) != c.destroyed.end();
      if (State(t) == EquippablePointState::Destroyed) ++destroyedCount;
      EXPECT_EQ(State(t) == EquippablePointState::Destroyed, shouldBeDestroyed) << PointTypeName(t);
      EXPECT_EQ(Effect(t, "ImpactPs")->IsEmitting(), shouldBeDestroyed) << PointTypeName(t);
    }
    EXPECT_LE(destroyedCount, 1);
    // Holds for misses as well: with Top worn and an empty strike list nothing is destroyed, and
    // the count is 1 - 0 = 1.
    EXPECT_EQ(equipment->GetEquippedItemCount(), static_cast<int>(c.worn.size()) - destroyedCount);
  }
}

// The first strike takes Face and leaves 4. The second list starts with Face again, which is now
// destroyed and therefore passed over, so Top is hit and 3 remain.
TEST_F(EquipmentTest, TheCountIsOfWornGoodPiecesOnly) {
  EXPECT_EQ(equipment->GetEquippedItemCount(), 0);
  Wear({Head, Face, Top, Bottom, Foots});
  EXPECT_EQ(equipment->GetEquippedItemCount(), 5);
  ASSERT_TRUE(equipment->TakeImpact(std::vector{Face}));
  ASSERT_TRUE(equipment->TakeImpact(std::vector{Face, Top}));
  EXPECT_EQ(equipment->GetEquippedItemCount(), 3);
  controller->Restart();
  EXPECT_EQ(equipment->GetEquippedItemCount(), 0);
}

TEST_F(EquipmentTest, APickUpIsConsumedWhetherOrNotItsPointTakesIt) {
  // Both items are for Top and lie 3 m apart along z, so she can reach the first without touching
  // the second.
  EquippableItem* first = MakeItem(Top, Vec3(0.f, 0.92f, 3.f));
  EquippableItem* second = MakeItem(Top, Vec3(0.f, 0.92f, 6.f));
  controller->StartGame();
  MovePlayer(Vec3(0.f, 0.92f, 3.f));
  EXPECT_EQ(State(Top), EquippablePointState::Equipped);
  EXPECT_FALSE(first->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_EQ(first->GetComponent<Animator>()->CurrentStateName(), "Picked");

  auto material = Assets::Load<Material>("beach/outfit_material");
  // Wipes the traces of the first pick-up, so that a second application of the good texture or a
  // restart of the equip effect would show up below.
  material->SetMainTexture(nullptr);
  Effect(Top, "EquipPs")->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  MovePlayer(Vec3(0.f, 0.92f, 6.f));
  EXPECT_FALSE(second->GetComponent<BoxCollider>()->IsEnabled()) << "consumed";
  EXPECT_EQ(second->GetComponent<Animator>()->CurrentStateName(), "Picked");
  EXPECT_EQ(material->GetMainTexture(), nullptr) << "the worn point is left untouched";
  EXPECT_FALSE(Effect(Top, "EquipPs")->IsEmitting());
  EXPECT_EQ(equipment->GetEquippedItemCount(), 1);
}

// The stranger has a CharacterMover, so it is a body that can enter the trigger, but no
// EquipmentController. The item must stay available, and the player's own Face point must not be
// filled on the stranger's behalf.
TEST_F(EquipmentTest, OnlyABodyWithEquipmentTakesAPickUp) {
  EquippableItem* item = MakeItem(Face, Vec3(5.f, 0.92f, 0.f));
  SceneObject* stranger = engine->CreateObject("Stranger");
  stranger->AddComponent<CharacterMover>();
  stranger->GetTransform().SetPosition(Vec3(5.f, 0.92f, 0.f));
  Step(3);
  EXPECT_TRUE(item->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_EQ(State(Face), EquippablePointState::Empty);
}

// Brings several kinds of leftovers together before the reset: a destroyed Head, a worn Top, a
// Foots piece that came from a pick-up, and particles still in the air.
TEST_F(EquipmentTest, TheResetEmptiesEveryPointAndLaysEveryPickUpOutAgain) {
  EquippableItem* item = MakeItem(Foots, Vec3(0.f, 0.92f, 3.f));
  controller->StartGame();
  Wear({Head, Top});
  ASSERT_TRUE(equipment->TakeImpact(std::vector{Head}));
  MovePlayer(Vec3(0.f, 0.92f, 3.f));
  ASSERT_EQ(State(Foots), EquippablePointState::Equipped);
  Step(10);  // effects emit
  // Without live particles here, the zero counts after the reset would prove nothing.
  ASSERT_GT(Effect(Head, "DestroyedPs")->ParticleCount(), 0u);
  // She must be out of the item's trigger before the reset enables it again, or she could collect
  // it straight away and the checks for an empty Foots point and a laid-out item would not hold.
  MovePlayerAway();

  controller->Restart();
  for (EquippablePointType t : {Head, Face, Top, Bottom, Foots}) {
    SCOPED_TRACE(PointTypeName(t));
    EXPECT_EQ(State(t), EquippablePointState::Empty);
    for (const char* e : {"ImpactPs", "EquipPs", "DestroyedPs"}) {
      EXPECT_FALSE(Effect(t, e)->IsEmitting()) << e;
      EXPECT_EQ(Effect(t, e)->ParticleCount(), 0u) << e << ": emitted particles are cleared";
    }
    EXPECT_FALSE(PointPart(t, "Good")->ActiveSelf());
    EXPECT_FALSE(PointPart(t, "Destroyed")->ActiveSelf());
  }
  EXPECT_TRUE(PointPart(Head, "Empty")->ActiveSelf());
  EXPECT_EQ(Effect(Head, "DestroyedPs1")->ParticleCount(), 0u);
  // The strike on Head put the bad texture on, then the Foots pick-up put the good one back, and
  // the reset leaves that in place.
  EXPECT_EQ(OutfitTexture(), Png("outfit_good.png")) << "the materials keep the last swap";
  EXPECT_TRUE(item->GetComponent<BoxCollider>()->IsEnabled());
  Animator* animator = item->GetComponent<Animator>();
  EXPECT_EQ(animator->CurrentStateName(), "Equippable_Idle");
  // The item lies at x = 0, z = 3, so its idle animation must start at the noise value for 3.
  EXPECT_NEAR(animator->NormalizedTime(), Noise::Perlin(0.f, 3.f), 1e-4f) << "phase by the distance along the beach";

  controller->StartGame();
  MovePlayer(Vec3(0.f, 0.92f, 3.f));
  EXPECT_EQ(State(Foots), EquippablePointState::Equipped) << "collectable again";
}

// A type with no registered point is treated differently from a point that is merely not worn. The
// unworn one is passed over and the search goes on, but here the missing Head ends the call with
// false, although Top comes next in the list and is worn.
TEST_F(EquipmentTest, AMissingPointTypeStopsTheOperationWithAnErrorLine) {
  // A second body with a Top point only.
  auto body = SceneObject::CreateDetached("Partial");
  SceneObject* pointObject = body->AddChild(SceneObject::CreateDetached("Top"));
  auto* point = pointObject->AddComponent<EquippablePoint>();
  SetField(*point, "_pointType", "Top");
  auto* partial = body->AddComponent<EquipmentController>();
  // The list is handed over while the body is still detached, so it is complete before Adopt
  // brings the components into the running engine.
  partial->SetEquippablePoints({point});
  engine->Adopt(std::move(body));
  Step();
  ASSERT_TRUE(point->Equip(nullptr));

  LogCapture log;
  EXPECT_FALSE(partial->TakeImpact(std::vector{Head, Top}));
  EXPECT_TRUE(log.Contains("Head point", LogLevel::Error));
  EXPECT_EQ(point->PointState(), EquippablePointState::Equipped) << "the strike stops at the missing type";
}

TEST_F(EquipmentTest, ASecondPointOfATypeIsIgnoredAndTheRestStillRegister) {
  auto body = SceneObject::CreateDetached("Doubled");
  std::vector<Ref<EquippablePoint>> points;
  for (EquippablePointType t : {Top, Top, Bottom}) {
    auto* p = body->AddChild(SceneObject::CreateDetached(PointTypeName(t)))->AddComponent<EquippablePoint>();
    SetField(*p, "_pointType", PointTypeName(t));
    points.push_back(p);
  }
  // Capturing has to begin before SetEquippablePoints, since that call is what reports the
  // duplicate.
  LogCapture log;
  auto* doubled = body->AddComponent<EquipmentController>();
  doubled->SetEquippablePoints(points);
  EXPECT_TRUE(log.Contains("second Top point", LogLevel::Error));
  engine->Adopt(std::move(body));
  Step();
  EXPECT_TRUE(points[2]->Equip(nullptr));
  EXPECT_TRUE(doubled->TakeImpact(std::vector{Bottom})) << "the point after the duplicate is registered";
  // The duplicate can still be worn on its own, but the controller looks up points[0] for Top.
  // That one was never equipped, so the strike finds nothing to hit and returns false.
  EXPECT_TRUE(points[1]->Equip(nullptr));
  EXPECT_FALSE(doubled->TakeImpact(std::vector{Top})) << "the duplicate is not the one looked up";
}

}  // namespace
}  // namespace sk::game_test
