/*
 * Each frame polls a watcher kept in a function-local static, so the watcher outlives any one
 * scene. A good change goes to two places: the level override, which later scenes read, and the
 * level controller on the same object, which the current scene plays from. A failed load only
 * raises the notice and a warning. The L key is handled after the changes, so a press in the same
 * frame works with the newest template.
 */
#include "game/levels/level_reload.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui_text.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/levels/level_source.h"
#include "game/levels/level_watch.h"

#include <filesystem>

namespace sk {

SK_REGISTER_COMPONENT(LevelReload)

namespace {
std::shared_ptr<LevelWatcher>& Shared() {
  static std::shared_ptr<LevelWatcher> watcher;
  return watcher;
}
}  // namespace

void LevelReload::Watch(std::shared_ptr<LevelWatcher> watcher) { Shared() = std::move(watcher); }
LevelWatcher* LevelReload::Watcher() { return Shared().get(); }

void LevelReload::Notice(const std::string& text) {
  UiText* notice = _notice.Get();
  if (!notice) return;
  notice->SetText(text);  // the notice wraps it to its box
  notice->GetObject().SetActive(true);
  noticeUntil_ = Time::RealTimeExact() + _noticeSeconds;
}

void LevelReload::OnFrame() {
  // A negative noticeUntil_ means no notice is timed. With 6 seconds, a notice raised at 100 goes
  // on the first frame at or after 106; a newer one moves the deadline.
  if (noticeUntil_ >= 0 && Time::RealTimeExact() >= noticeUntil_) {
    noticeUntil_ = -1;
    if (UiText* notice = _notice.Get()) notice->GetObject().SetActive(false);
  }
  LevelWatcher* watcher = Watcher();
  if (!watcher) return;
  LevelController* levels = GetObject().GetComponent<LevelController>();
  for (LevelFileChange& change : watcher->Poll(Time::RealTimeExact())) {
    const std::string name = std::filesystem::path(change.file).filename().string();
    if (!change.loaded.ok()) {
      Log::Warning("levels: {} (the level stays as it was)", change.loaded.error);
      Notice(change.loaded.error);
      continue;
    }
    Asset<Prefab> level = change.loaded.levels.front();
    // The index is a place in the watcher's file list, so that list must keep the order of the
    // levels.
    LevelSource::ReplaceOverride(change.index, level);
    if (levels) levels->ReplaceLevel(change.index, level);
    Log::Info("levels: {} reloaded; it plays from the next attempt (L: now)", change.file);
    Notice(name + " reloaded: it plays from the next attempt (L: now)");
  }
  if (Engine::Current().GetInput().KeyWentDown(Key::L) && levels) {
    Log::Info("levels: the level is laid out again from its file (L)");
    levels->RebuildCurrent();
    if (GameController* controller = GameController::Instance()) controller->Restart();
  }
}

void LevelReload::Configure(UiText* notice, float noticeSeconds) {
  _notice = notice;
  _noticeSeconds = noticeSeconds;
}

void LevelReload::Reflect(FieldVisitor& v) {
  v.Field("_notice", _notice);
  v.Field("_noticeSeconds", _noticeSeconds);
}

}  // namespace sk
