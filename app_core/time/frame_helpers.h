// A per-frame callback hub that survives scene loads: code not attached to a scene object subscribes plain
// callbacks to its frame events or runs routines on its object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace sk {

class FrameHelpers : public Behaviour {
  SK_COMPONENT(FrameHelpers)
 public:
  static FrameHelpers* Instance();

  // The events carry an Event suffix: the plain names are the engine's own calls to this behaviour.
  Event<> OnFrameEvent;        // every frame
  Event<> OnLateFrameEvent;    // after every frame's per-frame steps
  Event<> OnPhysicsStepEvent;  // every physics step
  // Routines run on the hub's object through Behaviour::StartRoutine / StopRoutine, so they survive loads.

  void OnCreate() override;
  void OnFrame() override { OnFrameEvent.Invoke(); }
  void OnLateFrame() override { OnLateFrameEvent.Invoke(); }
  void OnPhysicsStep() override { OnPhysicsStepEvent.Invoke(); }
};

}  // namespace sk
