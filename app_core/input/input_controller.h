// One drag record per touch of the primary pointer, updated every frame while the touch lasts, with events
// at touch, on every held frame (carrying the record before that frame's update) and at release.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

#include <glm/vec2.hpp>

#include <optional>

namespace sk {

class IMouseData {
 public:
  virtual ~IMouseData() = default;
  virtual bool IsTouching() const = 0;
  virtual float TouchTimeScaled() const = 0;
  virtual float TouchTimeUnscaled() const = 0;
  virtual float SummaryDragDistance() const = 0;
  virtual glm::vec2 SummaryDragDelta() const = 0;
  virtual glm::vec2 FrameDragDelta() const = 0;
  virtual glm::vec2 Position() const = 0;  // the pointer's position now
  virtual std::optional<glm::vec2> PrevMousePos() const = 0;
  virtual float TouchDurationScaled() const = 0;
  virtual float TouchDurationUnscaled() const = 0;
};

class MouseData final : public IMouseData {
 public:
  MouseData() = default;
  // The next record after `previous` with the pointer at `mousePos`.
  MouseData(const MouseData& previous, glm::vec2 mousePos);
  static MouseData GetDefaultFromUpdate();
  static MouseData GetDefault(float touchTime, float touchTimeUnscaled);

  bool IsTouching() const override { return _isTouching; }
  float TouchTimeScaled() const override { return _touchTimeScaled; }
  float TouchTimeUnscaled() const override { return _touchTimeUnscaled; }
  float SummaryDragDistance() const override { return _summaryDragDistance; }
  glm::vec2 SummaryDragDelta() const override { return _summaryDragDelta; }
  glm::vec2 FrameDragDelta() const override { return _frameDragDelta; }
  glm::vec2 Position() const override;
  std::optional<glm::vec2> PrevMousePos() const override { return _previousFramePosition; }
  float TouchDurationScaled() const override;
  float TouchDurationUnscaled() const override;

 private:
  bool _isTouching = false;
  float _touchTimeScaled = 0;
  float _touchTimeUnscaled = 0;
  std::optional<glm::vec2> _previousFramePosition;
  float _summaryDragDistance = 0;
  glm::vec2 _summaryDragDelta{0, 0};
  glm::vec2 _frameDragDelta{0, 0};
};

class IInputController {
 public:
  virtual ~IInputController() = default;
  virtual MouseData GetMouseData() const = 0;  // a copy taken now
  Event<const IMouseData&> OnMouseTouchedEvent;
  Event<const IMouseData&> OnMouseHoldEvent;
  Event<const IMouseData&> OnMouseReleasedEvent;
};

class InputController : public Behaviour, public IInputController {
  SK_COMPONENT(InputController)
 public:
  static IInputController* Instance();
  MouseData GetMouseData() const override { return _mouseData; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  MouseData _mouseData;
};

}  // namespace sk
