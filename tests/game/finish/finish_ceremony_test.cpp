// The finish ceremony on tests/fixtures/game/finish/finish_scene.json: the places and animation triggers for
// a win and a loss, exactly the needed number of worn pieces winning, the result two real seconds after she
// stands on her block at any time scale, rivals used up by their ceremony, a group with no candidate left, a
// restart in the middle, and the finish line's Instance.
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/equippable_point.h"
#include "game/finish/competition_girls.h"
#include "game/finish/finish_trigger.h"
#include "game/finish/pedestal.h"
#include "tests/game/flow/game_test_scene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sk::game_test {
namespace {

using enum EquippablePointType;

// Drives the whole finish ceremony in a loaded scene and checks its places, triggers and timing.
// The fixture keeps pointers into that scene and records each announced state with its real time
// in two parallel vectors. A typical test restarts, starts the game, puts pieces on her and steps
// frames until a condition holds. Then it reads the blocks, animators or recorded times. The
// timing checks count back from the last recorded state, so they rely on Finish being the entry
// just before the result.
class FinishTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The setting belongs to the log and not to this fixture, so it outlives the test and TearDown
    // has to switch it back on.
    Log::SetStderr(false);
    Load("finish/finish_scene.json");
    player = Find("Player");
    equipment = player->GetComponent<EquipmentController>();
    modelAnimator = Find("Player/Model")->GetComponent<Animator>();
    finish = Find("Finish")->GetComponent<FinishTrigger>();
    girls = Find("Finish/Girls")->GetComponent<CompetitionGirls>();
    // The index is the place on the podium: blocks[0] is the winner's block, blocks[2] the one she
    // gets for a loss. The case tables below index into this order.
    for (int i = 0; i < 3; ++i)
      blocks.push_back(Find("Finish/Podium/Block" + std::to_string(i))->GetComponent<Pedestal>());
    // Both vectors grow in the same call, so stateTimes[i] is the moment states[i] was announced.
    // Tests that clear one must clear the other.
    controller->OnGameStateChanged.Subscribe([this](GameState s) {
      states.push_back(s);
      stateTimes.push_back(Time::RealTimeExact());
    });
    // Runs after the subscription, so a state written in this first frame is recorded too.
    Step();
  }
  void TearDown() override {
    // The base goes first, so whatever it logs on the way out still stays off stderr.
    GameTest::TearDown();
    Log::SetStderr(true);
  }

  // Equips the first pieces + destroyed slots of the fixed order, then breaks the later ones.
  // Wear(2, 2) puts on Head, Face, Top and Bottom and hits Top and Bottom, which leaves two whole
  // pieces. The sum must not exceed the five entries of the order.
  void Wear(int pieces, int destroyed = 0) {
    const EquippablePointType order[] = {Head, Face, Top, Bottom, Foots};
    for (int i = 0; i < pieces + destroyed; ++i) {
      for (const Ref<EquippablePoint>& p : equipment->EquippablePoints())
        if (p->PointType() == order[i]) {
          p->Equip(nullptr);
          // The hit comes after Equip, so the piece really was worn before it was destroyed.
          if (i >= pieces) p->TakeImpact();
        }
    }
  }
  // Steps frames until the condition holds. It is tested before each step, so one that already
  // holds costs no frame, and a condition that never comes true gives false after maxFrames steps
  // instead of hanging the test.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    // The last step has not been looked at inside the loop, so the condition gets one more check
    // here.
    return done();
  }
  // Compares the direct parent only. Someone not standing on a block, or with no parent at all,
  // gives null.
  Pedestal* BlockUnder(Transform& t) {
    for (Pedestal* b : blocks)
      if (t.Parent() == &b->GetTransform()) return b;
    return nullptr;
  }
  // One attempt from the start to its result; returns the result state.
  GameState RunAttempt(int pieces, int destroyed = 0) {
    // Restarting first lets attempts follow each other in one test, whatever result the former one
    // ended with.
    controller->Restart();
    controller->StartGame();
    Wear(pieces, destroyed);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one. After a timeout the caller gets the state the controller is
    // stuck in, and its own comparison fails.
    EXPECT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Win ||
                                      controller->GetGameState() == GameState::Lose; }));
    return controller->GetGameState();
  }
  Animator* ModelAnimator() { return modelAnimator; }

  SceneObject* player = nullptr;
  EquipmentController* equipment = nullptr;
  Animator* modelAnimator = nullptr;
  FinishTrigger* finish = nullptr;
  CompetitionGirls* girls = nullptr;
  std::vector<Pedestal*> blocks;
  std::vector<GameState> states;
  std::vector<double> stateTimes;
};

TEST_F(FinishTest, PlacesAndTriggersForAWinAndALoss) {
  struct Case {
    const char* name;
    int pieces;
    GameState result;
    // Indexes into blocks, one for each of the three contestants.
    int hers, girl12, girl23;
    const char *herTrigger, *trigger12, *trigger23;
  };
  // The trigger follows the block: 0 plays "win", 1 "mid" and 2 "sad". With three pieces she takes
  // block 0 and the rivals 1 and 2; with two pieces she drops to block 2 and each rival moves up
  // one.
  const Case cases[] = {
      {"win", 3, GameState::Win, 0, 1, 2, "win", "mid", "sad"},
      {"loss", 2, GameState::Lose, 2, 0, 1, "sad", "win", "mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->Restart();
    controller->StartGame();
    Wear(c.pieces);
    // Read after StartGame, since each attempt draws its own rivals.
    Ref<CompetitionGirl> g12 = girls->Girl12();
    Ref<CompetitionGirl> g23 = girls->Girl23();
    ASSERT_TRUE(g12 && g23);
    EXPECT_TRUE(g12->GetObject().ActiveSelf() && g23->GetObject().ActiveSelf()) << "both drawn rivals are shown";
    ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Finish; }));
    // She is on her block and the rivals on theirs before the result.
    ASSERT_TRUE(RunUntil([&] { return BlockUnder(player->GetTransform()) && BlockUnder(g12->GetTransform()) &&
                                      BlockUnder(g23->GetTransform()); }));
    EXPECT_EQ(controller->GetGameState(), GameState::Finish) << "Finish for the whole ceremony";
    EXPECT_EQ(BlockUnder(player->GetTransform()), blocks[c.hers]);
    EXPECT_EQ(BlockUnder(g12->GetTransform()), blocks[c.girl12]);
    EXPECT_EQ(BlockUnder(g23->GetTransform()), blocks[c.girl23]);
    EXPECT_TRUE(ModelAnimator()->IsTriggerSet(c.herTrigger));
    EXPECT_TRUE(g12->GetAnimator()->IsTriggerSet(c.trigger12));
    EXPECT_TRUE(g23->GetAnimator()->IsTriggerSet(c.trigger23));
    EXPECT_TRUE(g12->GetAnimator()->GetBool("isWalking"));
    // Gives the blocks time to finish rising and root motion time to switch on, while the result
    // is still to come.
    Step(40);
    // World heights by block index, so the winner stands highest and each further place is 0.2
    // lower.
    const float endY[] = {0.6f, 0.4f, 0.2f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(blocks[i]->GetTransform().Position().y, endY[i], 1e-4f) << "risen";
    EXPECT_TRUE(g12->GetAnimator()->ApplyRootMotion()) << "root motion half a second after the arrival";
    EXPECT_TRUE(ModelAnimator()->ApplyRootMotion());

    // Waits for any state other than Finish, so a wrong result shows up in the comparison below
    // and not as a timeout.
    ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() != GameState::Finish; }));
    EXPECT_EQ(controller->GetGameState(), c.result);
    EXPECT_EQ(player->GetTransform().Parent(), nullptr) << "she is taken off her block";
    EXPECT_EQ(BlockUnder(g12->GetTransform()), blocks[c.girl12]) << "the rivals stay";
    // Her animator serves both cases. With the flag left on, the check in the second case could
    // pass on the value from the first.
    ModelAnimator()->SetApplyRootMotion(false);
  }
}

TEST_F(FinishTest, ExactlyTheNeededPiecesWin) {
  struct Case {
    const char* name;
    int needed, pieces, destroyed;
    GameState result;
  };
  // The threshold is inclusive and counts whole pieces. In the third row four pieces go on and two
  // are destroyed, so 2 of 3 loses; in the last row 0 of 0 wins with nothing worn.
  const Case cases[] = {
      {"exactly three", 3, 3, 0, GameState::Win},
      {"one fewer", 3, 2, 0, GameState::Lose},
      {"destroyed pieces do not count", 3, 2, 2, GameState::Lose},
      {"none needed", 0, 0, 0, GameState::Win},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetField(*finish, "_equippedItemsForWin", c.needed);
    EXPECT_EQ(RunAttempt(c.pieces, c.destroyed), c.result);
  }
}

TEST_F(FinishTest, TheResultComesTwoRealSecondsAfterSheStandsOnHerBlock) {
  // At scale 0.5 the walk and step-up of 2.9 game seconds take 5.8 real seconds, while the wait
  // for the result stays at 2.0.
  for (double scale : {1.0, 0.5}) {
    SCOPED_TRACE(scale);
    controller->Restart();
    engine->GetTime().timeScale = scale;
    controller->StartGame();
    Wear(3);
    ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Finish; }));
    const double finishAt = Time::RealTimeExact();
    ASSERT_TRUE(RunUntil([&] { return BlockUnder(player->GetTransform()) != nullptr; }));
    const double arrivedAt = Time::RealTimeExact();
    // Both moments are read after a whole frame has run, so each can be late by part of a frame;
    // the tolerance covers that.
    EXPECT_NEAR(arrivedAt - finishAt, (2.0 + 0.9) / scale, 2.5 * kFrame) << "walk and step-up on game time";
    ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Win; }));
    // The result's time is taken in the state callback itself, and only the arrival is read after
    // a step. That allows a tighter tolerance than above.
    EXPECT_NEAR(stateTimes.back() - arrivedAt, 2.0, 1.5 * kFrame) << "two seconds of real time";
    engine->GetTime().timeScale = 1;
  }
}

TEST_F(FinishTest, AfterALostAttemptTheRivalsAreGoneAndTheBlocksDown) {
  EXPECT_EQ(RunAttempt(0), GameState::Lose);
  // Held as Ref, which turns false once its object is gone. A raw pointer could not be tested
  // after the restart.
  Ref<CompetitionGirl> g12 = girls->Girl12();
  Ref<CompetitionGirl> g23 = girls->Girl23();
  controller->Restart();
  // Gives a removal that waits for the end of the frame the chance to happen.
  Step();
  EXPECT_FALSE(g12);
  EXPECT_FALSE(g23);
  for (Pedestal* b : blocks) {
    EXPECT_FALSE(b->IsRising());
    EXPECT_FLOAT_EQ(b->GetTransform().LocalPosition().y, -1.f);
  }
  for (const char* group : {"Finish/Girls/Group12", "Finish/Girls/Group23"}) {
    Transform& g = Find(group)->GetTransform();
    // Each group starts with two candidates and the lost attempt used up one. The assertion also
    // guards GetChild(0) below.
    ASSERT_EQ(g.ChildCount(), 1u) << group;
    EXPECT_FALSE(g.GetChild(0)->GetObject().ActiveSelf()) << "the one left waits hidden";
  }
  controller->StartGame();
  // With a single candidate left the draw has only one possible outcome, so the exact object can
  // be compared.
  EXPECT_EQ(&girls->Girl12()->GetTransform(), Find("Finish/Girls/Group12")->GetTransform().GetChild(0));
  EXPECT_EQ(&girls->Girl23()->GetTransform(), Find("Finish/Girls/Group23")->GetTransform().GetChild(0));
}

TEST_F(FinishTest, TheCeremonyStaysWholeWhenNoRivalIsLeft) {
  // Two candidates per group: the third attempt finds both groups empty.
  EXPECT_EQ(RunAttempt(0), GameState::Lose);
  EXPECT_EQ(RunAttempt(3), GameState::Win);
  ASSERT_TRUE(girls->Girl12() && girls->Girl23()) << "the second attempt drew the remaining, live rivals";
  EXPECT_TRUE(BlockUnder(girls->Girl12()->GetTransform()));
  LogCapture log;
  // These are the third and fourth attempts. The restart inside the first of them removes the
  // rivals of the second attempt, which were the last ones.
  for (int pieces : {0, 3}) {
    states.clear();
    stateTimes.clear();
    const GameState result = RunAttempt(pieces);
    EXPECT_EQ(result, pieces ? GameState::Win : GameState::Lose);
    EXPECT_TRUE(log.Contains("no candidate left", LogLevel::Warning));
    EXPECT_FALSE(girls->Girl12());
    EXPECT_FALSE(girls->Girl23());
    // Her own steps all ran: on her block (taken off again), her trigger, the result in time.
    EXPECT_TRUE(ModelAnimator()->IsTriggerSet(pieces ? "win" : "sad"));
    // Depending on the moment, her block is still rising or already up. A block that never moved
    // rests at a local height of -1 and meets neither condition.
    EXPECT_TRUE(blocks[pieces ? 0 : 2]->IsRising() ||
                blocks[pieces ? 0 : 2]->GetTransform().Position().y > -0.5f) << "her block rose";
    // Block 1 goes to a rival in a win and in a loss alike, so without rivals nothing may lift it.
    EXPECT_FALSE(blocks[1]->IsRising());
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[states.size() - 2], GameState::Finish);
    // 2.0 for the walk, 0.9 for the step-up and 2.0 for the wait: 4.9 seconds from Finish to the
    // result, the same as with rivals present.
    EXPECT_NEAR(stateTimes.back() - stateTimes[states.size() - 2], 2.0 + 0.9 + 2.0, 3 * kFrame);
  }
}

TEST_F(FinishTest, ARestartDuringTheCeremonyEndsIt) {
  controller->StartGame();
  Wear(3);
  ASSERT_TRUE(RunUntil([&] { return BlockUnder(player->GetTransform()) != nullptr; }));
  controller->Restart();
  // Checked without a step in between, so Restart itself must detach her and end the ceremony.
  EXPECT_EQ(player->GetTransform().Parent(), nullptr) << "taken off the block";
  EXPECT_FALSE(finish->CeremonyRunning());
  // Cleared after the restart, because that announces WaitingForInput and the check below expects
  // silence.
  states.clear();
  Step(240);
  EXPECT_TRUE(states.empty()) << "no result reaches into the next attempt";
  EXPECT_EQ(controller->GetGameState(), GameState::WaitingForInput);
  EXPECT_EQ(RunAttempt(3), GameState::Win) << "the next attempt has its own ceremony";
}

TEST_F(FinishTest, AFinishWithoutItsPodiumStillDecidesTheLevel) {
  // Emptied on the live component, so the ceremony has no blocks, no start place and no rivals to
  // work with.
  SetField(*finish, "_pedestals", Json::array());
  SetField(*finish, "_startTransform", nullptr);
  SetField(*finish, "_competitionGirls", nullptr);
  LogCapture log;
  for (int pieces : {3, 1}) {
    states.clear();
    stateTimes.clear();
    EXPECT_EQ(RunAttempt(pieces), pieces == 3 ? GameState::Win : GameState::Lose);
    ASSERT_GE(states.size(), 2u);
    // The steps that cannot be shown still take their time, so the result comes as late as in a
    // complete ceremony.
    EXPECT_NEAR(stateTimes.back() - stateTimes[states.size() - 2], 2.0 + 0.9 + 2.0, 3 * kFrame);
  }
  // Index 0 is the block she would take in the winning attempt.
  EXPECT_TRUE(log.Contains("_pedestals[0] is missing", LogLevel::Error));
  EXPECT_TRUE(log.Contains("_startTransform is not set", LogLevel::Error));
}

TEST_F(FinishTest, CrossingTheLineAgainDuringTheCeremonyChangesNothing) {
  controller->StartGame();
  Wear(3);
  ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Finish; }));
  Step(30);
  // Calls the trigger handler directly with her own mover, as if she had entered the line a second
  // time.
  finish->OnTriggerEnter(*player->GetComponent<CharacterMover>());
  EXPECT_EQ(std::count(states.begin(), states.end(), GameState::Finish), 1);
  ASSERT_TRUE(RunUntil([&] { return controller->GetGameState() == GameState::Win; }));
  EXPECT_EQ(std::count(states.begin(), states.end(), GameState::Win), 1);
}

TEST_F(FinishTest, ABodyWithoutEquipmentDoesNotFinish) {
  controller->StartGame();
  SceneObject* stranger = engine->CreateObject("Stranger");
  stranger->AddComponent<CharacterMover>();
  // The stranger stands right on the line with a mover but no EquipmentController, so only the
  // missing equipment can keep the game in Gameplay.
  stranger->GetTransform().SetPosition(finish->Position());
  Step(3);
  EXPECT_EQ(controller->GetGameState(), GameState::Gameplay);
}

TEST_F(FinishTest, TheInstanceIsTheEnabledFinishLine) {
  EXPECT_EQ(FinishTrigger::Instance(), finish);
  EXPECT_EQ(finish->Position(), Vec3(0.f, 0.f, 6.f));
  Ref<FinishTrigger> second = engine->CreateObject("Second")->AddComponent<FinishTrigger>();
  Step();
  EXPECT_FALSE(second) << "a second enabled finish removes itself";
  // Switching the object off gives up the Instance at once, with the component still alive. That
  // leaves the place free for the next finish line, which takes it as soon as it is added.
  finish->GetObject().SetActive(false);
  EXPECT_EQ(FinishTrigger::Instance(), nullptr);
  FinishTrigger* next = engine->CreateObject("Next")->AddComponent<FinishTrigger>();
  EXPECT_EQ(FinishTrigger::Instance(), next) << "handed over";
}

}  // namespace
}  // namespace sk::game_test
