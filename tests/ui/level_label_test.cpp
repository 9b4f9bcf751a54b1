// The level label names the stored level from its first frame, follows announced level changes only, takes
// its prefix from data, and without a game controller says so once and leaves its text alone.
#include "engine/ui/ui_text.h"
#include "tests/game/flow/game_test_scene.h"
#include "ui/level_label.h"

namespace sk::game_test {
namespace {

// Adds a label to a bare text object in the scene that GameTest sets up; the tests then drive it
// through the store and the controller.
class LevelLabelTest : public GameTest {
 protected:
  // The placeholder is written before the LevelLabel is added, so a text that still reads
  // "placeholder" later proves the label never touched it. A null prefix leaves the component's
  // own default in force.
  UiText* MakeLabel(const char* prefix = nullptr) {
    SceneObject* o = engine->CreateObject("Level");
    UiText* text = o->AddComponent<UiText>();
    text->SetText("placeholder");
    auto* label = o->AddComponent<LevelLabel>();
    if (prefix) SetField(*label, "_prefix", prefix);
    return text;
  }
};

TEST_F(LevelLabelTest, ShowsTheStoredLevelFromItsFirstFrame) {
  struct Case {
    int stored;
    const char* prefix;  // null: the default
    const char* shown;
  };
  // The stored number counts from zero and the label from one: 2 reads "LEVEL 3", and 9 with its
  // own prefix reads "Beach 10". A negative number such as -4 reads as the first level.
  for (const Case& c : {Case{0, nullptr, "LEVEL 1"}, Case{2, nullptr, "LEVEL 3"}, Case{9, "Beach ", "Beach 10"},
                        Case{-4, nullptr, "LEVEL 1"}}) {
    SCOPED_TRACE(c.stored);
    store.SetInt("Level", c.stored);
    UiText* text = MakeLabel(c.prefix);
    Step();
    EXPECT_EQ(text->GetText(), c.shown);
    // Every case makes another object named "Level", so this one goes before the next is built.
    DestroyNow(&text->GetObject());
  }
}

TEST_F(LevelLabelTest, FollowsOnlyAnnouncedLevelChanges) {
  UiText* text = MakeLabel();
  Step();
  ASSERT_EQ(text->GetText(), "LEVEL 1");
  controller->StartGame();
  controller->Win();
  // SetLevel alone leaves the text as it was; Continue is what announces the change, and the
  // stored 1 then reads "LEVEL 2".
  controller->SetLevel(1);
  EXPECT_EQ(text->GetText(), "LEVEL 1") << "stored, not yet announced";
  controller->Continue();
  EXPECT_EQ(text->GetText(), "LEVEL 2");
}

class LevelLabelWithoutControllerTest : public LevelLabelTest {
 protected:
  bool WithController() const override { return false; }
};

TEST_F(LevelLabelWithoutControllerTest, SaysOnceThatThereIsNoController) {
  LogCapture log;
  // The error is expected, so it is kept off the console while the capture still collects it; the
  // console is switched back on before the checks.
  Log::SetStderr(false);
  UiText* text = MakeLabel();
  // Three frames rather than one: an error logged at each frame would be counted three times.
  Step(3);
  Log::SetStderr(true);
  EXPECT_EQ(text->GetText(), "placeholder");
  int errors = 0;
  for (const LogLine& l : log.Lines())
    if (l.level == LogLevel::Error) {
      ++errors;
      EXPECT_NE(l.text.find("LevelLabel"), std::string::npos) << l.text;
      EXPECT_NE(l.text.find("GameController"), std::string::npos) << l.text;
    }
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace sk::game_test
