// In the game scene, beside the level controller: applies what the run's level watcher finds (--watch). A
// good level file that changed replaces its level's template; the layout in play changes at the next
// attempt, or at once with the L key, which starts the attempt again on it. A bad file shows its reason on
// the screen (the notice's text wraps it to its box) and in the log for a while, and its level stays as it
// was. Without a watcher it does nothing. The watcher is polled on real time, so a paused game still takes
// an edit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <memory>
#include <string>

namespace sk {

class LevelWatcher;
class UiText;

class LevelReload final : public Behaviour {
  SK_COMPONENT(LevelReload)

 public:
  // The watcher every game scene from now on follows (null: none), like the run's level override.
  static void Watch(std::shared_ptr<LevelWatcher> watcher);
  static LevelWatcher* Watcher();

  void OnFrame() override;
  void Reflect(FieldVisitor& v) override;
  // For scenes built in code.
  void Configure(UiText* notice, float noticeSeconds = 6);

 private:
  void Notice(const std::string& text);

  Ref<UiText> _notice;
  float _noticeSeconds = 6;
  double noticeUntil_ = -1;
};

}  // namespace sk
