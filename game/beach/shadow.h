// A shade zone: while the contestant's body is inside it she is out of the sun. Entering and every physics
// step inside set her InShadow, leaving clears it; with overlapping zones the one she is still in sets it
// back at its next step.
#pragma once

#include "engine/core/component.h"

namespace sk {

class Collider;

class Shadow final : public Behaviour {
  SK_COMPONENT(Shadow)

 public:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace sk
