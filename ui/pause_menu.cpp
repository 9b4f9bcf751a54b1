/*
 * Builds pausing around one flag, paused_, which is true while this menu holds time. Pause and
 * Resume change the flag, the time and the pages together, and Restart, Escape and game state
 * changes go through them. The settings page has no flag: whether it is open is read from its
 * scene object. The last announced game state decides whether a pause may begin.
 */
#include "ui/pause_menu.h"

#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/game_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(PauseMenu)

namespace {
void SetShown(const Ref<UiRect>& page, bool shown) {
  if (UiRect* rect = page.Get()) rect->GetObject().SetActive(shown);
}
}  // namespace

bool RequestGamePause() {
  PauseMenu* menu = PauseMenu::Instance();
  return menu && menu->Pause();
}

void PauseMenu::OnCreate() {
  if (instance_ && instance_.Get() != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
}

void PauseMenu::OnDestroy() {
  // A menu destroyed during a pause lets time go, or the hold would outlive the menu that made it.
  if (paused_) HoldTime(false);
}

void PauseMenu::OnStart() { gameState_.Follow(this); }

bool PauseMenu::CanPause() const { return state_ == GameState::Gameplay || state_ == GameState::Finish; }

bool PauseMenu::SettingsOpen() const {
  UiRect* page = _settingsPage.Get();
  return page && page->GetObject().ActiveSelf();
}

void PauseMenu::HoldTime(bool held) {
  if (ITimeManager* time = TimeManager::Instance()) time->SetIsPaused(held);
}

void PauseMenu::ShowPause(bool shown) { SetShown(_pausePage, shown); }
void PauseMenu::ShowSettings(bool shown) { SetShown(_settingsPage, shown); }

bool PauseMenu::Pause() {
  // Already paused counts as success and touches neither time nor pages, so an open settings page
  // stays open.
  if (paused_) return true;
  if (!CanPause()) return false;
  paused_ = true;
  HoldTime(true);
  ShowSettings(false);
  ShowPause(true);
  return true;
}

void PauseMenu::Resume() {
  ShowSettings(false);
  ShowPause(false);
  // The pages are closed even without a pause, because settings can be open from the waiting page;
  // time is released only if this menu held it.
  if (!paused_) return;
  paused_ = false;
  HoldTime(false);
}

void PauseMenu::Restart() {
  // Comes first, so the new attempt does not begin with time held and a page open.
  Resume();
  if (GameController* controller = GameController::Instance()) controller->Restart();
}

void PauseMenu::OpenSettings() {
  ShowPause(false);
  ShowSettings(true);
}

void PauseMenu::CloseSettings() {
  ShowSettings(false);
  if (paused_) ShowPause(true);
}

void PauseMenu::OnGameStateChanged(GameState state) {
  const bool changed = state != state_;
  state_ = state;
  // A state the menu did not make (a result, a restart by key) takes both pages away.
  if (changed && state != GameState::Finish && (paused_ || SettingsOpen())) Resume();
}

void PauseMenu::OnFrame() {
  if (!Engine::Current().GetInput().KeyWentDown(Key::Escape)) return;
  // Tested first because settings can be open during a pause: one Escape then goes back to the
  // pause page and a second resumes.
  if (SettingsOpen()) CloseSettings();
  else if (paused_) Resume();
  else Pause();
}

void PauseMenu::Configure(UiRect* pausePage, UiRect* settingsPage) {
  _pausePage = pausePage;
  _settingsPage = settingsPage;
}

void PauseMenu::Reflect(FieldVisitor& v) {
  v.Field("_pausePage", _pausePage);
  v.Field("_settingsPage", _settingsPage);
  v.Method("Pause", &PauseMenu::PauseAction);
  v.Method("Resume", &PauseMenu::Resume);
  v.Method("Restart", &PauseMenu::Restart);
  v.Method("OpenSettings", &PauseMenu::OpenSettings);
  v.Method("CloseSettings", &PauseMenu::CloseSettings);
}

}  // namespace sk
