// The pause page and the settings page over the game screen. A pause (the play page's pause button, the
// Escape key, which the browser's back is mapped to, or the window going away: RequestGamePause) holds the
// game through the time manager and shows the pause page; resume lets the game go on, restart begins the
// attempt again, settings opens the settings page. The game can be paused while she walks and during the
// podium ceremony (Gameplay, Finish); the settings page also opens from the waiting page, without a pause,
// and goes back to the page it was opened from. Escape closes the settings page, then resumes. Any other
// change of the game state (a result, a restart by key) closes both pages and lets the game go.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class UiRect;

class PauseMenu final : public Behaviour {
  SK_COMPONENT(PauseMenu)

 public:
  // The live menu, or null.
  static PauseMenu* Instance() { return instance_.Get(); }

  // True when the game is now held by the menu's pause page (false: nothing to pause in this state).
  bool Pause();
  void Resume();
  void Restart();
  void OpenSettings();
  void CloseSettings();

  bool IsPaused() const { return paused_; }
  bool SettingsOpen() const;
  bool CanPause() const;

  void OnGameStateChanged(GameState state);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

  // For scenes built in code.
  void Configure(UiRect* pausePage, UiRect* settingsPage);

 private:
  void ShowPause(bool shown);
  void ShowSettings(bool shown);
  void HoldTime(bool held);
  void PauseAction() { Pause(); }

  Ref<UiRect> _pausePage;
  Ref<UiRect> _settingsPage;
  bool paused_ = false;
  GameState state_ = GameState::WaitingForInput;
  GameStateSubscription gameState_;
  static inline Ref<PauseMenu> instance_;
};

// Opens the pause page when the game can pause now (the live menu's Pause); false when there is no menu or
// nothing to pause. The window's and the browser's "away" and "back" come through here.
bool RequestGamePause();

}  // namespace sk
