#include "app/autoplay/drag_driver.h"

#include "game/player/damping.h"

#include <algorithm>
#include <cmath>

namespace sk {

void DragDriver::Advance(float input) {
  smoothed_ = SmoothDampStep(smoothed_, input, velocity_, tuning_.smoothTime, tuning_.frameTime);
}

float DragDriver::Owed() const {
  // Two seconds of frames is many smoothing times; what is left after that is far below a centimetre.
  float value = smoothed_, velocity = velocity_, owed = 0;
  for (int i = 0; i < 120 && (std::fabs(value) > 1e-6f || std::fabs(velocity) > 1e-6f); ++i) {
    value = SmoothDampStep(value, 0.f, velocity, tuning_.smoothTime, tuning_.frameTime);
    owed += std::clamp(value, -3.f, 3.f);  // the movement bounds one frame's side step to 3 metres
  }
  return owed;
}

void DragDriver::Press(glm::vec2 at, InputState& input) {
  if (held_) {
    Rest(input);
    return;
  }
  input.PointerDown(InputState::kMousePointerId, at);
  held_ = true;
  finger_ = at;
  Advance(0);  // the press itself drags nothing
}

void DragDriver::Release(InputState& input) {
  if (held_) input.PointerUp(InputState::kMousePointerId);
  held_ = false;
  Advance(0);
}

void DragDriver::Rest(InputState&) { Advance(0); }

void DragDriver::Reset() {
  smoothed_ = velocity_ = 0;
  regrip_ = 0;
}

void DragDriver::Steer(float herX, float targetX, InputState& input) {
  const float width = static_cast<float>(input.ScreenWidth());
  const float height = static_cast<float>(input.ScreenHeight());
  const float left = tuning_.edgeMargin * width, right = width - left;
  const float remaining = targetX - herX - Owed();
  if (!std::isfinite(remaining) || !(tuning_.sensitivity > 0) || !std::isfinite(tuning_.sensitivity)) {
    // Nowhere sensible to go (a position that is not a number, a movement that does not steer): rest.
    Rest(input);
    return;
  }
  if (!held_) {
    if (std::fabs(remaining) < tuning_.deadBand) {
      Rest(input);
      return;
    }
    // Pressed again after a lift near an edge: a little in from the side it came back from, so the next
    // stretch of the drag has the screen's width to run over.
    float x = width * 0.5f;
    if (regrip_ < 0) x = left + 0.1f * width;
    if (regrip_ > 0) x = right - 0.1f * width;
    regrip_ = 0;
    Press({x, tuning_.pressHeight * height}, input);
    return;
  }
  if (std::fabs(remaining) < tuning_.deadBand) {
    Rest(input);
    return;
  }
  const float wanted = remaining * width / tuning_.sensitivity * tuning_.follow;
  const float pixels = std::clamp(wanted, -tuning_.maxPixelsPerFrame, tuning_.maxPixelsPerFrame);
  const float next = finger_.x + pixels;
  if (next < left || next > right) {
    Release(input);
    regrip_ = pixels > 0 ? -1 : 1;
    return;
  }
  finger_.x = next;
  input.PointerMove(InputState::kMousePointerId, finger_);
  Advance(tuning_.sensitivity * pixels / width);
}

}  // namespace sk
