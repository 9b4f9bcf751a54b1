// A text naming the level the player is on: its prefix and the 1-based level number ("LEVEL 3"), shown from
// its first frame and changed when the game controller announces a level change, as the progress bar's label.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <string>

namespace sk {

class UiText;

class LevelLabel final : public Behaviour {
  SK_COMPONENT(LevelLabel)

 public:
  // Shows level + 1 (level 0 shows "1").
  void SetLevel(int level);
  void OnLevelChanged(int level) { SetLevel(level); }

  void OnStart() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<UiText> _text;  // the object's own text when not set
  std::string _prefix = "LEVEL ";
  bool subscribed_ = false;
};

}  // namespace sk
