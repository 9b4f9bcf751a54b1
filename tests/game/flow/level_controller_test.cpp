// Level selection: one live copy of the layout of the stored counter, cycling through the templates; a win
// advances the counter at once and the layout changes only with the announcement at the next restart; a
// counter stays within its range whatever the store holds.
#include "game/flow/level_controller.h"
#include "tests/game/flow/game_test_scene.h"

#include <limits>

namespace sk::game_test {
namespace {

// Runs a LevelController over templates made in code and compares the stored "Level" counter, the
// layout standing in the scene and what the game controller announces. A test that needs a certain
// counter stores it first, then makes the LevelController and steps one frame before it looks at
// the layout. Wins, losses and restarts then go through the fixture's game controller. The engine
// and store last for a whole test, so tests that loop over cases destroy their objects at the end
// of each pass.
class LevelControllerTest : public GameTest {
 protected:
  // Templates named "Level 0" .. "Level n-1", each placed at z = 100 * index, turned by 10 * index degrees.
  static std::vector<Asset<Prefab>> Templates(int n) {
    std::vector<Asset<Prefab>> out;
    for (int i = 0; i < n; ++i) {
      auto root = SceneObject::CreateDetached("Level " + std::to_string(i));
      // Position and turn both carry the index, so a copy can be traced to its template: index 2
      // stands at z = 200, turned by 20 degrees.
      root->GetTransform().SetLocalPosition({0.f, 0.f, 100.f * i});
      root->GetTransform().SetLocalRotation(Euler(0.f, 10.f * i, 0.f));
      root->AddChild(SceneObject::CreateDetached("Finish"));
      out.emplace_back("level" + std::to_string(i), std::make_shared<Prefab>(std::move(root), "level"));
    }
    return out;
  }
  LevelController* MakeLevels(int templates) {
    auto* levels = engine->CreateObject("LevelController")->AddComponent<LevelController>();
    // The templates must be handed over before the first frame; callers read the layout only after
    // the step.
    levels->SetLevels(Templates(templates));
    Step();
    return levels;
  }
  // The names of the live layouts in the scene.
  std::vector<std::string> LiveLayouts() {
    std::vector<std::string> out;
    for (auto& r : engine->ActiveScene().Roots())
      if (r->Name().rfind("Level ", 0) == 0 && r->IsAlive()) out.push_back(r->Name());
    return out;
  }
};

TEST_F(LevelControllerTest, TheStoredCounterPicksItsTemplateInACycle) {
  struct Case {
    int stored;
    int templates;
    const char* layout;
  };
  // The layout is the counter modulo the number of templates: 7 with 5 templates gives 2. A
  // counter of -1 has to become 0 first, as -1 % 5 is -1 in C++ and no index.
  const Case cases[] = {
      {0, 5, "Level 0"}, {4, 5, "Level 4"}, {5, 5, "Level 0"},  {10, 5, "Level 0"},
      {7, 5, "Level 2"}, {3, 1, "Level 0"}, {-1, 5, "Level 0"},  // a damaged store reads as the first level
  };
  for (const Case& c : cases) {
    store.SetInt("Level", c.stored);
    LevelController* levels = MakeLevels(c.templates);
    ASSERT_NE(levels->CurrentLevel(), nullptr) << c.stored;
    EXPECT_EQ(levels->CurrentLevel()->Name(), c.layout) << c.stored;
    EXPECT_EQ(LiveLayouts(), std::vector<std::string>{c.layout}) << c.stored;
    // The layout is a root of its own, so it is destroyed separately, and first, while the
    // LevelController can still be asked for it.
    DestroyNow(levels->CurrentLevel());
    DestroyNow(&levels->GetObject());
  }
}

TEST_F(LevelControllerTest, ACopyStandsWhereItsTemplateStandsAtTheTop) {
  store.SetInt("Level", 2);
  LevelController* levels = MakeLevels(3);
  SceneObject* layout = levels->CurrentLevel();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->Parent(), nullptr);
  EXPECT_EQ(layout->GetTransform().Position(), Vec3(0.f, 0.f, 200.f));
  // The angle goes through a rotation and back, so it is compared with a tolerance, unlike the
  // position.
  EXPECT_NEAR(layout->GetTransform().EulerAngles().y, 20.f, 1e-3f);
}

TEST_F(LevelControllerTest, AWinStoresTheNextLevelAndTheLayoutChangesAtTheRestart) {
  LevelController* levels = MakeLevels(3);
  // A Ref rather than a plain pointer, because the object is destroyed during the test and the Ref
  // then reads as false.
  Ref<SceneObject> first(levels->CurrentLevel());
  controller->SetGameState(GameState::Win);
  EXPECT_EQ(store.GetInt("Level"), 1) << "stored at once";
  EXPECT_EQ(levels->CurrentLevel(), first.Get()) << "not announced yet";

  std::vector<std::string> seen;
  // The handler notes the layout at the moment of the state change, which proves the order: the
  // level is swapped first, then the state is announced.
  controller->OnGameStateChanged.Subscribe([&](GameState s) {
    seen.push_back(std::string("state ") + GameStateName(s) + " with " + levels->CurrentLevel()->Name());
  });
  controller->Continue();
  EXPECT_EQ(seen, std::vector<std::string>{"state WaitingForInput with Level 1"})
      << "the new layout exists before the objects reset";
  ASSERT_TRUE(first) << "removed at the end of the frame";
  EXPECT_FALSE(first->ActiveSelf()) << "but out of play at once";
  Step();
  EXPECT_FALSE(first);
  EXPECT_EQ(LiveLayouts(), std::vector<std::string>{"Level 1"});
}

TEST_F(LevelControllerTest, TwoWinsWithoutARestartAdvanceTwiceAndTheRestartAnnouncesOnce) {
  LevelController* levels = MakeLevels(5);
  std::vector<int> announced;
  controller->OnLevelChanged.Subscribe([&](int l) { announced.push_back(l); });
  // The counter goes from 0 to 1 to 2, and only the 2 is announced.
  controller->Win();
  controller->Win();
  controller->Restart();
  EXPECT_EQ(announced, std::vector<int>{2});
  EXPECT_EQ(levels->CurrentLevel()->Name(), "Level 2");
}

TEST_F(LevelControllerTest, ALossKeepsTheSameLayoutCopy) {
  LevelController* levels = MakeLevels(3);
  SceneObject* layout = levels->CurrentLevel();
  controller->StartGame();
  controller->Lose();
  controller->Restart();
  // A frame runs so that a removal put off to its end would show; the pointer comparison then
  // tells the same copy from a new one of the same name.
  Step();
  EXPECT_EQ(levels->CurrentLevel(), layout);
  EXPECT_EQ(store.GetInt("Level"), 0);
}

TEST_F(LevelControllerTest, CountersAtTheEndsOfTheRangeStayInsideItWithAWarning) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int stored;
    const char* started;  // the analytics event of an attempt on the stored level
    long long storedAfterWin;
    bool warned;
  };
  // Event names count from 1 and the counter from 0, so a stored 4 starts "level_5" and a win
  // stores 5. The highest counter is kMax - 1, whose level number is exactly kMax.
  const Case cases[] = {
      {4, "Start level_5", 5, false},
      {-5, "Start level_1", 1, true},
      {kMin, "Start level_1", 1, true},
      {kMax - 2, "Start level_2147483646", kMax - 1, false},
      {kMax - 1, "Start level_2147483647", kMax - 1, true},  // the last level: a win keeps it
      {kMax, "Start level_2147483647", kMax - 1, true},      // read as the last one; nothing wraps
  };
  for (const Case& c : cases) {
    store.SetInt("Level", c.stored);
    // Made anew for each case and before the LevelController, so warnings given while it starts
    // are counted, and only for this case.
    LogCapture log;
    LevelController* levels = MakeLevels(5);
    const int read = controller->GetLevel();
    EXPECT_GE(read, 0) << c.stored;
    EXPECT_LT(read, kMax) << c.stored << ": the level number read + 1 must fit";
    // The event log grows across the cases, so the new event is checked against the count before
    // it.
    const size_t before = Events().size();
    controller->StartGame();
    ASSERT_EQ(Events().size(), before + 1) << c.stored;
    EXPECT_EQ(Events().back(), c.started) << c.stored;
    controller->SetGameState(GameState::Win);
    EXPECT_EQ(store.GetInt("Level"), c.storedAfterWin) << c.stored << ": no overflow";
    controller->Restart();
    EXPECT_GE(controller->GetLevel(), 0) << c.stored;
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warned) << c.stored;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.stored;
    DestroyNow(levels->CurrentLevel());
    DestroyNow(&levels->GetObject());
  }
}

TEST_F(LevelControllerTest, MissingTemplatesAreReportedAndNothingIsMade) {
  struct Case {
    const char* what;
    std::vector<Asset<Prefab>> levels;
    const char* error;
  };
  const Case cases[] = {
      {"no templates", {}, "no level templates"},
      {"an empty entry", {Asset<Prefab>()}, "_levels[0] is empty"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto* levels = engine->CreateObject("LevelController")->AddComponent<LevelController>();
    levels->SetLevels(c.levels);
    Step();
    EXPECT_EQ(levels->CurrentLevel(), nullptr) << c.what;
    EXPECT_TRUE(log.Contains(c.error, LogLevel::Error)) << c.what;
    // No layout was made here, so only the LevelController's object has to go.
    DestroyNow(&levels->GetObject());
  }
}

}  // namespace
}  // namespace sk::game_test
