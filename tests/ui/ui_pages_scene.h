// The page fixture (tests/fixtures/ui_pages/pages.json) in the game test set-up: a game controller, a canvas
// with the UIController, a progress bar, and the waiting, play, win and lose pages; the play page carries the
// level progress bar, the result pages their screens wired to Continue and Restart.
#pragma once

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/game/flow/game_test_scene.h"
#include "ui/lose_screen.h"
#include "ui/page.h"
#include "ui/ui_controller.h"
#include "ui/win_screen.h"

namespace sk::game_test {

class PagesTest : public GameTest {
 protected:
  bool WithController() const override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    LoadPages();
  }
  void LoadPages() {
    Load(SK_TEST_FIXTURES_DIR "/ui_pages/pages.json");
    controller = GameController::Instance();
    ASSERT_NE(controller, nullptr);
    Step();
  }
  // The names of the pages now shown, in scene order.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const char* name : {"WaitingPage", "PlayPage", "WinPage", "LosePage"})
      if (Find(std::string("Canvas/") + name)->ActiveSelf()) out.push_back(name);
    return out;
  }
  Transform& At(const char* path) { return Find(path)->GetTransform(); }
  UiGroup& Group(const char* path) { return *Find(path)->GetComponent<UiGroup>(); }
};

}  // namespace sk::game_test
