// The game-state subscription member: its owner hears the state at its start and at each change, stops
// hearing it once removed (whichever way it goes), hears only the controller it joined, and without a
// controller is named in one error line.
#include "game/flow/game_state_subscription.h"

#include "tests/game/flow/game_test_scene.h"

namespace sk::game_test {
namespace {

class StateFollower final : public Behaviour {
  SK_COMPONENT(StateFollower)
 public:
  void OnStart() override { gameState_.Follow(this); }
  void OnGameStateChanged(GameState state) { heard.push_back(state); }
  bool Following() const { return gameState_.IsFollowing(); }

  std::vector<GameState> heard;

 private:
  GameStateSubscription gameState_;
};
SK_REGISTER_COMPONENT(StateFollower)

using enum GameState;

class GameStateSubscriptionTest : public GameTest {
 protected:
  StateFollower* MakeFollower() {
    auto* f = engine->CreateObject("Follower")->AddComponent<StateFollower>();
    Step();
    return f;
  }
};

TEST_F(GameStateSubscriptionTest, TheOwnerHearsTheStateAtItsStartAndEachChangeUntilItGoes) {
  struct Case {
    const char* name;
    void (*remove)(Engine& engine, StateFollower& f);
  };
  const Case cases[] = {
      {"its object destroyed at the end of the frame", [](Engine& e, StateFollower& f) { e.Destroy(&f.GetObject()); }},
      {"its object destroyed at once", [](Engine& e, StateFollower& f) { e.DestroyNow(&f.GetObject()); }},
      {"the component alone removed", [](Engine& e, StateFollower& f) { e.Destroy(&f); }},
  };
  for (const Case& c : cases) {
    controller->SetGameState(Gameplay);
    const size_t before = controller->OnGameStateChanged.ListenerCount();
    StateFollower* f = MakeFollower();
    EXPECT_TRUE(f->Following()) << c.name;
    controller->SetGameState(Finish);
    EXPECT_EQ(f->heard, (std::vector<GameState>{Gameplay, Finish})) << c.name;
    EXPECT_EQ(controller->OnGameStateChanged.ListenerCount(), before + 1) << c.name;

    c.remove(*engine, *f);
    Step();
    EXPECT_EQ(controller->OnGameStateChanged.ListenerCount(), before) << c.name;
    controller->SetGameState(Lose);  // would reach freed memory if the subscription were left behind
  }
}

TEST_F(GameStateSubscriptionTest, ACopiedOwnerSubscribesForItselfAndEachLeavesOnItsOwn) {
  StateFollower* original = MakeFollower();
  SceneObject* copy = engine->Instantiate(original->GetObject());
  Step();
  auto* twin = copy->GetComponent<StateFollower>();
  ASSERT_NE(twin, nullptr);
  const size_t both = controller->OnGameStateChanged.ListenerCount();
  controller->SetGameState(Gameplay);
  EXPECT_EQ(original->heard.back(), Gameplay);
  EXPECT_EQ(twin->heard.back(), Gameplay);

  engine->Destroy(copy);
  Step();
  EXPECT_EQ(controller->OnGameStateChanged.ListenerCount(), both - 1);
  controller->SetGameState(Finish);
  EXPECT_EQ(original->heard.back(), Finish);
}

class WithoutController : public GameStateSubscriptionTest {
 protected:
  bool WithController() const override { return false; }
};

TEST_F(WithoutController, NothingIsFollowedAndOneErrorLineNamesTheObject) {
  LogCapture log;
  StateFollower* f = MakeFollower();
  EXPECT_FALSE(f->Following());
  EXPECT_TRUE(f->heard.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Follower", LogLevel::Error));

  // A controller made later is not joined behind the owner's back, and removing the owner is quiet.
  auto* late = engine->CreateObject("GameController")->AddComponent<GameController>();
  Step();
  late->SetGameState(Gameplay);
  EXPECT_TRUE(f->heard.empty());
  engine->Destroy(&f->GetObject());
  Step();
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(GameStateSubscriptionTest, OnlyTheControllerJoinedIsLeft) {
  StateFollower* f = MakeFollower();
  // The first controller goes and a second one comes: the owner stays with the one it joined.
  engine->DestroyNow(&controller->GetObject());
  auto* second = engine->CreateObject("GameController")->AddComponent<GameController>();
  Step();
  const size_t onSecond = second->OnGameStateChanged.ListenerCount();
  second->SetGameState(Gameplay);
  EXPECT_EQ(f->heard, (std::vector<GameState>{WaitingForInput}));
  engine->Destroy(&f->GetObject());
  Step();
  EXPECT_EQ(second->OnGameStateChanged.ListenerCount(), onSecond);
}

}  // namespace
}  // namespace sk::game_test
