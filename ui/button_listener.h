// A result screen's hold on its button while it is shown: one listener added on showing, removed on hiding,
// so a screen shown twice never listens twice and a hidden one never answers.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <functional>

namespace sk {

class UiButton;

class ButtonListener {
 public:
  // Replaces any listener held before; a missing button is skipped.
  void Listen(UiButton* button, std::function<void()> onClick);
  void Stop();

 private:
  Ref<UiButton> button_;
  EventToken token_;
};

}  // namespace sk
