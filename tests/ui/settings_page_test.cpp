// The settings page of the shipped game scene: reached from the waiting page (without starting the attempt)
// and from the pause page, its volumes step by tenths and stay within 0..1, its switches mute the sound and
// silence the haptics at once, everything is stored, and a run that finds stored values starts with them.
#include "app_core/audio/audio_group.h"
#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/time/time_manager.h"
#include "engine/core/scene_object.h"
#include "engine/services/vibration.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/game/game_scene_fixture.h"
#include "ui/pause_menu.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

constexpr const char* kPage = "Canvas/SettingsPage";

// Presses go through real taps on the shipped scene, and each result is read in up to three
// places: the live audio settings, the stored value and the label on the page. A change that
// reaches only one of them therefore fails.
class SettingsPageTest : public test::GameSceneTest {
 protected:
  // The recorder goes in before a test boots the scene, so haptics are captured from the first
  // frame of the game.
  void SetUp() override {
    GameSceneTest::SetUp();
    Vibration::SetInstance(&vibration);
  }
  // The global holds a plain pointer to this fixture's member, so it is cleared here, before the
  // member is destroyed with the fixture.
  void TearDown() override {
    Vibration::SetInstance(nullptr);
    GameSceneTest::TearDown();
  }
  // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling test
  // runs on.
  void Press(const std::string& path) {
    SceneObject* o = engine.FindObject(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->ActiveInHierarchy()) << path << " is not shown";
    Tap(o->GetComponent<UiRect>()->GetScreenRect().Center());
  }
  void PressOnPage(const char* control, int times = 1) {
    for (int i = 0; i < times; ++i) Press(std::string(kPage) + "/" + control);
  }
  // The path must name an existing object with a UiText, since nothing is checked before the
  // dereference.
  std::string Text(const char* path) {
    return engine.FindObject(std::string(kPage) + "/" + path)->GetComponent<UiText>()->GetText();
  }
  bool Shown(const char* path) {
    SceneObject* o = engine.FindObject(path);
    return o && o->ActiveInHierarchy();
  }
  float Master() { return AudioSettingsManager::GlobalLayer()->GetVolume(); }
  // This is the music group's own volume, not multiplied by the global layer's: with master at 0.7
  // and music at 0.5 it reads 0.5.
  float Music() { return AudioGroupManager::Instance()->MusicGroup()->Settings().GetVolume(); }
  bool Muted() { return AudioSettingsManager::GlobalLayer()->GetMute(); }

  DesktopVibration vibration;
};

TEST_F(SettingsPageTest, ChangesApplyAtOnceAndAreStored) {
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  Press("Canvas/WaitingPage/SettingsButton");
  ASSERT_TRUE(Shown(kPage));
  EXPECT_EQ(State(), GameState::WaitingForInput) << "the press went to the button, not the start";
  EXPECT_EQ(Text("MasterValue"), "100%");
  EXPECT_EQ(Text("SoundSwitch/Label"), "ON");
  EXPECT_EQ(Text("VibrationSwitch/Label"), "ON");

  // Both volumes are expected after every row, so a press that moves the wrong one is caught. The
  // text is that of the volume the row's control changes.
  struct Case {
    const char* control;
    int presses;
    const char* text;
    float master, music;
  };
  // The rows run in order, each from where the last one ended. Music at 0.5 pressed up seven times
  // would reach 1.2 and stops at 1. Master at 0.7 pressed down twelve times stops at 0, and four
  // presses up then give 0.4, which shows that the surplus presses were not saved up.
  const Case cases[] = {
      {"MasterDown", 3, "70%", 0.7f, 1.0f},  {"MusicDown", 5, "50%", 0.7f, 0.5f},
      {"MusicUp", 7, "100%", 0.7f, 1.0f},    {"MasterDown", 12, "0%", 0.0f, 1.0f},
      {"MasterUp", 4, "40%", 0.4f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " x" + std::to_string(c.presses));
    PressOnPage(c.control, c.presses);
    EXPECT_FLOAT_EQ(Master(), c.master);
    EXPECT_FLOAT_EQ(Music(), c.music);
    // The fallback of -1 lies outside 0..1, so a volume that was never stored cannot pass for a
    // real one.
    EXPECT_FLOAT_EQ(store.GetFloat("MasterVolume", -1), c.master);
    EXPECT_FLOAT_EQ(store.GetFloat("MusicVolume", 1.0f), c.music) << "nothing stored reads as 1";
    const std::string shown = std::string(c.control).starts_with("Master") ? Text("MasterValue") : Text("MusicValue");
    EXPECT_EQ(shown, c.text);
  }

  PressOnPage("SoundSwitch");
  EXPECT_TRUE(Muted());
  EXPECT_EQ(store.GetInt("SoundOn", -1), 0);
  EXPECT_EQ(Text("SoundSwitch/Label"), "OFF");

  // Drops the haptics of the earlier presses, so the empty list checked below covers just the
  // switch and Back.
  vibration.Clear();
  PressOnPage("VibrationSwitch");
  EXPECT_EQ(store.GetInt("VibrationOn", -1), 0);
  EXPECT_EQ(Text("VibrationSwitch/Label"), "OFF");
  PressOnPage("Back");
  EXPECT_FALSE(Shown(kPage));
  EXPECT_TRUE(vibration.Requests().empty()) << "the switch turns off before its own press would play";
  vibration.Clear();
  Tap();  // the start area carries a haptic
  EXPECT_EQ(State(), GameState::Gameplay);
  EXPECT_TRUE(vibration.Requests().empty()) << "vibration off: the haptics manager sends nothing";

  // From the pause page and back to it; switching on again plays the next haptic.
  ASSERT_TRUE(RequestGamePause());
  Press("Canvas/PausePage/Settings");
  EXPECT_TRUE(Shown(kPage));
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  EXPECT_TRUE(TimeManager::Instance()->IsPaused()) << "the game stays paused behind the settings";
  PressOnPage("SoundSwitch");
  EXPECT_FALSE(Muted());
  EXPECT_EQ(store.GetInt("SoundOn", -1), 1);
  PressOnPage("VibrationSwitch");
  EXPECT_EQ(store.GetInt("VibrationOn", -1), 1);
  // Cleared after the switch is back on, so the request expected next must come from the MasterUp
  // press.
  vibration.Clear();
  PressOnPage("MasterUp");
  EXPECT_FALSE(vibration.Requests().empty());
  // Back returns to the page the settings were opened from, here the pause page, and the pause
  // still holds.
  PressOnPage("Back");
  EXPECT_TRUE(Shown("Canvas/PausePage"));
  EXPECT_TRUE(TimeManager::Instance()->IsPaused());
}

TEST_F(SettingsPageTest, ARunStartsWithWhatAnEarlierRunStored) {
  // The values are stored before the boot, because the scene picks them up as it starts. All four
  // differ from the 100% and ON that a run with an empty store shows.
  store.SetFloat("MasterVolume", 0.3f);
  store.SetFloat("MusicVolume", 0.6f);
  store.SetInt("SoundOn", 0);
  store.SetInt("VibrationOn", 0);
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FLOAT_EQ(Master(), 0.3f);
  EXPECT_FLOAT_EQ(Music(), 0.6f);
  EXPECT_TRUE(Muted());
  vibration.Clear();
  Press("Canvas/WaitingPage/SettingsButton");
  EXPECT_TRUE(vibration.Requests().empty());
  EXPECT_EQ(Text("MasterValue"), "30%");
  EXPECT_EQ(Text("MusicValue"), "60%");
  EXPECT_EQ(Text("SoundSwitch/Label"), "OFF");
  EXPECT_EQ(Text("VibrationSwitch/Label"), "OFF");
}

}  // namespace
}  // namespace sk
