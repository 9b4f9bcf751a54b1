/*
 * Holds at most one click listener, as a button and the token that removes it.
 */
#include "ui/button_listener.h"

#include "engine/ui/ui_button.h"

namespace sk {

void ButtonListener::Listen(UiButton* button, std::function<void()> onClick) {
  // Comes before the null check, so a null button still drops the old listener.
  Stop();
  if (!button) return;
  button_ = button;
  token_ = button->OnClick.AddListener(std::move(onClick));
}

void ButtonListener::Stop() {
  if (UiButton* button = button_.Get()) button->OnClick.RemoveListener(token_);
  button_.Reset();
  token_ = {};
}

}  // namespace sk
