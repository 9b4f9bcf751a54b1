// The game controller: every state write stores, reports and announces (also a repeated one), level writes
// wait for the next restart and are announced once before WaitingForInput, the counter kept in its range,
// the debug keys in their order, and the singleton rule.
#include "engine/input/input.h"
#include "tests/game/flow/game_test_scene.h"

#include <functional>
#include <limits>

namespace sk::game_test {
namespace {

// Exercises the controller through its public calls, the debug keys and calls by name. Listeners
// write what they hear into one list, so the order between level and state announcements can be
// compared, while Events reads back what went to analytics. Tests that loop over cases empty both
// records and drop their listeners between cases, since the controller lives through the whole
// test.
class GameControllerTest : public GameTest {
 protected:
  // Records announcements as "state Gameplay", "level 3", "progress 0.5".
  void Record() {
    // Each call adds further listeners. A loop has to clear both events before recording again, or
    // every announcement would be heard twice.
    controller->OnGameStateChanged.Subscribe(
        [this](GameState s) { heard.push_back(std::string("state ") + GameStateName(s)); });
    controller->OnLevelChanged.Subscribe([this](int l) { heard.push_back("level " + std::to_string(l)); });
  }
  std::vector<std::string> heard;
};

TEST_F(GameControllerTest, EveryStateWriteIsReportedAndAnnouncedEvenWhenRepeated) {
  struct Case {
    const char* what;
    std::vector<GameState> writes;
    std::vector<std::string> events;
  };
  using enum GameState;
  // The stored counter starts at 0 and is reported as level_1. Finish alone sends Complete, so a
  // loss on the podium leaves both a Complete and a Fail for the same level.
  const Case cases[] = {
      {"Gameplay twice", {Gameplay, Gameplay}, {"Start level_1", "Start level_1"}},
      {"a finish counts as complete", {Gameplay, Finish}, {"Start level_1", "Complete level_1"}},
      {"a podium loss also fails", {Gameplay, Finish, Lose}, {"Start level_1", "Complete level_1", "Fail level_1"}},
      {"waiting and winning send nothing", {WaitingForInput, Win, Win}, {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    // Emptied for each case, because the analytics file keeps growing and the comparison is with
    // this case's events only.
    test::WriteFile(dir.File("analytics.jsonl"), "");
    Record();
    std::vector<std::string> states;
    for (GameState s : c.writes) {
      controller->SetGameState(s);
      states.push_back(std::string("state ") + GameStateName(s));
      EXPECT_EQ(controller->GetGameState(), s) << c.what;
    }
    EXPECT_EQ(heard, states) << c.what;
    EXPECT_EQ(Events(), c.events) << c.what;
    controller->OnGameStateChanged.Clear();
    controller->OnLevelChanged.Clear();
  }
}

TEST_F(GameControllerTest, ALevelChangeWaitsForTheRestartAndIsAnnouncedOnceBeforeWaiting) {
  struct Case {
    const char* what;
    std::vector<int> writes;
    std::function<void(GameController&)> leave;
    std::vector<std::string> heard;
  };
  const auto restart = [](GameController& g) { g.Restart(); };
  const auto next = [](GameController& g) { g.Continue(); };
  // Writes of 3 and then 5 give a single "level 5": the pending change is one flag, and the value
  // announced is the one stored last. The level comes before the state, so listeners know it when
  // WaitingForInput arrives.
  const Case cases[] = {
      {"nothing pending", {}, restart, {"state WaitingForInput"}},
      {"one write", {3}, restart, {"level 3", "state WaitingForInput"}},
      {"two writes, the last one", {3, 5}, restart, {"level 5", "state WaitingForInput"}},
      {"continue is restart", {3, 5}, next, {"level 5", "state WaitingForInput"}},
      {"continue with nothing pending", {}, next, {"state WaitingForInput"}},
  };
  for (const Case& c : cases) {
    heard.clear();
    Record();
    controller->SetGameState(GameState::Win);
    // Drops the announcement of Win, so the list holds only what the level writes and the restart
    // cause.
    heard.clear();
    for (int level : c.writes) controller->SetLevel(level);
    EXPECT_TRUE(heard.empty()) << c.what << ": a level write announces nothing by itself";
    EXPECT_EQ(controller->BufferLevelChange(), !c.writes.empty()) << c.what;
    c.leave(*controller);
    EXPECT_EQ(heard, c.heard) << c.what;
    EXPECT_FALSE(controller->BufferLevelChange()) << c.what;
    heard.clear();
    // A second restart with no write in between shows that the first one used up the pending
    // change.
    controller->Restart();
    EXPECT_EQ(heard, std::vector<std::string>{"state WaitingForInput"}) << c.what << ": announced only once";
    controller->OnGameStateChanged.Clear();
    controller->OnLevelChanged.Clear();
  }
}

TEST_F(GameControllerTest, ThePendingChangeIsClearedEvenWithoutListeners) {
  controller->SetLevel(2);
  controller->Restart();
  // Listening starts only after the first restart. If the flag were kept until someone heard it,
  // the next restart would announce level 2.
  Record();
  controller->Restart();
  EXPECT_EQ(heard, std::vector<std::string>{"state WaitingForInput"});
  EXPECT_EQ(controller->GetLevel(), 2);
}

TEST_F(GameControllerTest, TheLevelIsTheStoredCounter) {
  EXPECT_EQ(controller->GetLevel(), 0) << "nothing stored";
  controller->StartGame();
  EXPECT_EQ(Events(), std::vector<std::string>{"Start level_1"});
  controller->SetLevel(6);
  // The data container and the store must agree with the controller, as there is one counter and
  // not a copy in each place.
  EXPECT_EQ(DataManager::Instance()->GetDataContainer()->GetLevel(), 6);
  EXPECT_EQ(store.GetInt("Level"), 6);
  controller->Lose();
  // Reports use the counter plus one, so 6 becomes level_7. The new level counts here at once,
  // though its announcement still waits for a restart.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Start level_1", "Fail level_7"}));
}

TEST_F(GameControllerTest, ALevelWriteOutsideTheRangeStoresTheNearestEndWithAWarning) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int written;
    int stored;
  };
  // The upper end is one below the largest int, so the counter plus one used in reports still
  // fits.
  const Case cases[] = {{0, 0}, {9, 9}, {-1, 0}, {std::numeric_limits<int>::min(), 0}, {kMax - 1, kMax - 1},
                        {kMax, kMax - 1}};
  for (const Case& c : cases) {
    LogCapture log;
    controller->SetLevel(c.written);
    EXPECT_EQ(store.GetInt("Level"), c.stored) << c.written;
    EXPECT_EQ(controller->GetLevel(), c.stored) << c.written;
    // A value already in range, such as 0 or kMax - 1, must pass without a warning, and a
    // corrected one gives exactly one.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.written == c.stored ? 0u : 1u) << c.written;
  }
}

TEST_F(GameControllerTest, ADamagedCounterIsReadInRangeWithOneWarningNotOnePerRead) {
  // Written straight to the store, past the range check in SetLevel, the way a damaged save would
  // look.
  store.SetInt("Level", -5);
  LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(controller->GetLevel(), 0);
  controller->StartGame();
  EXPECT_EQ(Events(), std::vector<std::string>{"Start level_1"});
  // Three reads and the report at the start of the game all meet the bad value, yet only one
  // warning is logged.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("-5", LogLevel::Warning));
  EXPECT_EQ(store.GetInt("Level"), -5) << "reading writes nothing";
}

TEST_F(GameControllerTest, RAndFInOneFrameRestartFirstThenLose) {
  Step();
  controller->SetGameState(GameState::Gameplay);
  controller->SetLevel(1);
  Record();
  // F is pressed before R, so the expected order cannot come from the order of the key presses.
  engine->GetInput().KeyDown(Key::F);
  engine->GetInput().KeyDown(Key::R);
  Step();
  // After the restart the state is WaitingForInput, in which F alone does nothing, as the next
  // test shows. The loss still comes because the attempt was in play when the frame began.
  EXPECT_EQ(heard, (std::vector<std::string>{"level 1", "state WaitingForInput", "state Lose"}));
  EXPECT_EQ(controller->GetGameState(), GameState::Lose);
}

TEST_F(GameControllerTest, FLosesOnlyAnAttemptInPlay) {
  struct Case {
    GameState before;
    GameState after;
    std::vector<std::string> events;  // analytics after the key
  };
  using enum GameState;
  const Case cases[] = {
      {Gameplay, Lose, {"Fail level_1"}},
      {Finish, Lose, {"Fail level_1"}},
      {WaitingForInput, WaitingForInput, {}},
      {Win, Win, {}},
      {Lose, Lose, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GameStateName(c.before));
    Step();
    controller->SetGameState(c.before);
    // Setting the state above may itself send an event, such as Start for Gameplay. Emptying the
    // file afterwards leaves only what the key causes, and Record comes after that write for the
    // same reason.
    test::WriteFile(dir.File("analytics.jsonl"), "");
    heard.clear();
    Record();
    engine->GetInput().KeyDown(Key::F);
    Step();
    EXPECT_EQ(controller->GetGameState(), c.after);
    // A key without effect must not even repeat the current state, which a plain state write would
    // do.
    EXPECT_EQ(heard, c.before == c.after ? std::vector<std::string>{} : std::vector<std::string>{"state Lose"});
    EXPECT_EQ(Events(), c.events);
    controller->OnGameStateChanged.Clear();
    controller->OnLevelChanged.Clear();
  }
}

TEST_F(GameControllerTest, ANestedWriteRunsWholeAndLaterListenersStillGetTheOuterState) {
  std::vector<std::string> order;
  controller->OnGameStateChanged.Subscribe([&](GameState s) {
    order.push_back(std::string("first ") + GameStateName(s));
    // Only the Gameplay call loses the game, so the nested announcement of Lose does not start
    // another.
    if (s == GameState::Gameplay) controller->Lose();
  });
  controller->OnGameStateChanged.Subscribe(
      [&](GameState s) { order.push_back(std::string("second ") + GameStateName(s)); });
  controller->StartGame();
  // The nested write reaches both listeners before the outer one goes on, so the second listener
  // hears Gameplay last although the game is already lost. A listener that needs the current state
  // has to ask the controller.
  EXPECT_EQ(order, (std::vector<std::string>{"first Gameplay", "first Lose", "second Lose", "second Gameplay"}));
  EXPECT_EQ(controller->GetGameState(), GameState::Lose);
  // Start stands before Fail, so a state is reported before its listeners run. Otherwise the
  // nested loss would be written first.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Start level_1", "Fail level_1"}));
}

TEST_F(GameControllerTest, ASecondControllerRemovesItsOwnObjectAndSendsNothing) {
  Record();
  SceneObject* second = engine->CreateObject("Second");
  auto* other = second->AddComponent<GameController>();
  EXPECT_EQ(GameController::Instance(), controller);
  EXPECT_TRUE(heard.empty());
  // The raw pointer would dangle after the step, while the Ref can still be tested.
  Ref<SceneObject> secondRef(second);
  Step();
  EXPECT_FALSE(secondRef) << "removed at the end of the frame";
  (void)other;
  EXPECT_TRUE(Events().empty());
}

TEST_F(GameControllerTest, AControllerOfANewSceneTakesOverFromADestroyedOne) {
  DestroyNow(&controller->GetObject());
  // Destroying the holder clears the Instance, so a controller created later becomes the holder
  // and not a surplus second one.
  EXPECT_EQ(GameController::Instance(), nullptr);
  auto* next = engine->CreateObject("Next")->AddComponent<GameController>();
  EXPECT_EQ(GameController::Instance(), next);
  EXPECT_EQ(next->GetGameState(), GameState::WaitingForInput);
}

TEST_F(GameControllerTest, ProgressIsAnnouncedOnEveryWrite) {
  std::vector<float> heardProgress;
  controller->OnProgressChanged.Subscribe([&](float p) { heardProgress.push_back(p); });
  controller->SetProgress(0.5f);
  controller->SetProgress(0.5f);
  // A value above 1 is passed on as it is; nothing limits it to a range.
  controller->SetProgress(1.25f);
  EXPECT_EQ(heardProgress, (std::vector<float>{0.5f, 0.5f, 1.25f}));
  EXPECT_EQ(controller->GetProgress(), 1.25f);
}

TEST_F(GameControllerTest, SceneControlsReachTheOperationsByName) {
  struct Case {
    const char* method;
    DataValue argument;
    GameState state;
  };
  // Cases run on from one another on the same controller. An enum argument travels as its number,
  // here 2 for Finish, and calls without an argument pass null.
  const Case cases[] = {
      {"StartGame", nullptr, GameState::Gameplay}, {"Win", nullptr, GameState::Win},
      {"Lose", nullptr, GameState::Lose},          {"Continue", nullptr, GameState::WaitingForInput},
      {"SetGameState", 2, GameState::Finish},      {"Restart", nullptr, GameState::WaitingForInput},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CallMethod(*controller, c.method, c.argument)) << c.method;
    EXPECT_EQ(controller->GetGameState(), c.state) << c.method;
  }
}

class GameControllerWithoutManagersTest : public GameTest {};

TEST_F(GameControllerWithoutManagersTest, WithoutADataManagerTheLevelHoldsForTheRunWithAnErrorLine) {
  // Both managers go before the first call, so the controller has to look after the level and the
  // state by itself.
  DestroyNow(&engine->FindAnyObjectOfType<DataManager>()->GetObject());
  DestroyNow(&engine->FindAnyObjectOfType<AnalyticsManager>()->GetObject());
  LogCapture log;
  controller->SetLevel(4);
  // With no store to write to, the controller itself must remember the 4.
  EXPECT_EQ(controller->GetLevel(), 4);
  EXPECT_TRUE(log.Contains("no DataManager", LogLevel::Error));
  controller->StartGame();
  EXPECT_TRUE(log.Contains("no AnalyticsManager", LogLevel::Warning));
  // Missing analytics cost only a warning, and the state change still goes through.
  EXPECT_EQ(controller->GetGameState(), GameState::Gameplay);
}

}  // namespace
}  // namespace sk::game_test
