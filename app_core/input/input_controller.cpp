/*
 * Turns the primary pointer's state into a running record of the current touch and raises the
 * touch, hold and release events from the frame callback. Each held frame builds the next record
 * from the last, carrying the start times over and adding up the drag; a press and a release each
 * put a fresh record in its place.
 */
#include "app_core/input/input_controller.h"

#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

#include <glm/geometric.hpp>

namespace sk {
namespace {
glm::vec2 PointerNow() {
  // Without an engine the position reads as (0, 0).
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetInput().PointerPosition() : glm::vec2(0);
}
}  // namespace

SK_REGISTER_COMPONENT(InputController)

MouseData::MouseData(const MouseData& r, glm::vec2 p) {
  _isTouching = true;
  // The first held frame has no previous position, so its delta is zero and the drag does not
  // start with a jump.
  _frameDragDelta = r._previousFramePosition ? p - *r._previousFramePosition : glm::vec2(0, 0);
  _summaryDragDelta = r._summaryDragDelta + _frameDragDelta;
  // Lengths are summed here but vectors above: 30 pixels right and 30 back give a distance of 60
  // and a delta of (0, 0).
  _summaryDragDistance = r._summaryDragDistance + glm::length(_frameDragDelta);
  _touchTimeScaled = r._touchTimeScaled;
  _touchTimeUnscaled = r._touchTimeUnscaled;
  _previousFramePosition = p;
}

MouseData MouseData::GetDefault(float touchTime, float touchTimeUnscaled) {
  MouseData d;
  d._touchTimeScaled = touchTime;
  d._touchTimeUnscaled = touchTimeUnscaled;
  return d;
}

MouseData MouseData::GetDefaultFromUpdate() { return GetDefault(Time::GameTime(), Time::RealTime()); }

glm::vec2 MouseData::Position() const { return PointerNow(); }
// Measured up to now, so the duration of a kept copy goes on growing after the release.
float MouseData::TouchDurationScaled() const { return Time::GameTime() - _touchTimeScaled; }
float MouseData::TouchDurationUnscaled() const { return Time::RealTime() - _touchTimeUnscaled; }

IInputController* InputController::Instance() { return PersistentSingleton<InputController>::Get(); }

void InputController::OnCreate() {
  if (!PersistentSingleton<InputController>::Claim(*this)) return;
  // The engine's input view reports only the primary pointer, so there is no multi-touch to switch off.
  _mouseData = MouseData::GetDefaultFromUpdate();
}

void InputController::OnFrame() {
  const InputState& in = Engine::Current().GetInput();
  if (in.PointerWentDown()) {
    _mouseData = MouseData::GetDefaultFromUpdate();
    OnMouseTouchedEvent.Invoke(_mouseData);
  }
  if (in.PointerIsDown()) {
    MouseData before = _mouseData;
    OnMouseHoldEvent.Invoke(before);
    _mouseData = MouseData(_mouseData, in.PointerPosition());
  }
  if (in.PointerWentUp()) {
    // The reset waits until the listeners have run, so they receive the touch's final totals and
    // GetMouseData still returns them during the event.
    MouseData last = _mouseData;
    OnMouseReleasedEvent.Invoke(last);
    _mouseData = MouseData::GetDefaultFromUpdate();
  }
}

}  // namespace sk
