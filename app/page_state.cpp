/*
 * Gathers one JSON snapshot of the game from its singletons, the engine's input and the buttons in
 * the scene. A source that does not exist yet gives null instead of a missing member, so a reader
 * finds the same top-level keys in every snapshot. Only the outfit controller is remembered
 * between calls; the rest is looked up each time.
 */
#include "app/page_state.h"

#include "app/game_names.h"
#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_controller.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"
#include "ui/pause_menu.h"

namespace sk {

nlohmann::json PageStateReader::Read(const PageClock& clock) {
  nlohmann::json s = {
      {"frame", Time::FrameCount()}, {"time", clock.time}, {"away", clock.away}, {"workMs", clock.workMs}};
  const ITimeManager* time = TimeManager::Instance();
  // Both branches are wrapped in json because the two sides of ?: need a common type.
  s["paused"] = time ? nlohmann::json(time->IsPaused()) : nlohmann::json(nullptr);
  const GameController* game = GameController::Instance();
  s["page"] = game ? nlohmann::json(EnumText(game->GetGameState())) : nlohmann::json(nullptr);
  s["level"] = game ? nlohmann::json(game->GetLevel() + 1) : nlohmann::json(nullptr);
  s["progress"] = game ? nlohmann::json(game->GetProgress()) : nlohmann::json(nullptr);
  const PlayerController* player = PlayerController::Instance();
  s["tan"] = player ? nlohmann::json(player->GetTan()) : nlohmann::json(nullptr);
  // The search through the scene's objects runs only while the Ref is empty and a game controller
  // exists.
  if (game && !outfit_.Get()) outfit_ = Engine::Current().FindAnyObjectOfType<EquipmentController>(true);
  const EquipmentController* outfit = outfit_.Get();
  s["pieces"] = outfit ? nlohmann::json(outfit->GetEquippedItemCount()) : nlohmann::json(nullptr);
  // Stays null unless both the character controller and its transform are there.
  nlohmann::json at = nullptr;
  if (CustomCharacterController* c = CustomCharacterController::Instance())
    if (Transform* t = c->CharacterTransform()) at = {{"x", t->Position().x}, {"z", t->Position().z}};
  s["position"] = at;
  const PauseMenu* menu = PauseMenu::Instance();
  // Settings is tested first, so it is the page named even if the menu also reports a pause.
  s["menu"] = !menu ? nlohmann::json(nullptr)
              : menu->SettingsOpen() ? nlohmann::json("Settings")
              : menu->IsPaused() ? nlohmann::json("Pause")
                                 : nlohmann::json(nullptr);
  // The buttons a tap would press now, by their objects' names, at their centres in the drawable's pixels
  // (origin bottom-left), with the screen's size to place them and its safe area.
  const InputState& input = Engine::Current().GetInput();
  s["screen"] = {{"width", input.ScreenWidth()}, {"height", input.ScreenHeight()}};
  // The insets the interface keeps clear of (a phone's notch and home bar), in the same pixels.
  const SafeAreaInsets safe = input.SafeArea();
  s["safeArea"] = {{"left", safe.left}, {"right", safe.right}, {"bottom", safe.bottom}, {"top", safe.top}};
  // Stays an empty array, not null, when no button qualifies.
  nlohmann::json buttons = nlohmann::json::array();
  for (UiButton* b : Engine::Current().FindObjectsOfType<UiButton>()) {
    // A button that cannot be pressed, or has no rectangle to place it, is left out.
    if (!b->IsEffectivelyInteractable()) continue;
    const UiRect* rect = b->GetComponent<UiRect>();
    if (!rect) continue;
    const Vec2 at = rect->GetScreenRect().Center();
    buttons.push_back({{"name", b->Name()}, {"x", at.x}, {"y", at.y}});
  }
  s["buttons"] = std::move(buttons);
  return s;
}

}  // namespace sk
