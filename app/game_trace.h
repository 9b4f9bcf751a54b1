// The run's event trace: follows the game scene's own events (state and level of the game controller, the
// outfit's equips and strikes, the contestant's shade and smooth tan changes) and writes one record each,
// plus, when asked, a sample of the play every N frames. Records name states and points by their names and
// levels by their 1-based number, as the result lines and the analytics events do.
#pragma once

#include "app/trace_file.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <cstdint>

namespace sk {

class GameController;
class PlayerController;
class EquipmentController;

class GameTrace {
 public:
  // sampleEvery: frames between samples; 0 for none.
  GameTrace(TraceFile& file, int sampleEvery) : file_(file), sampleEvery_(sampleEvery) {}
  ~GameTrace();
  GameTrace(const GameTrace&) = delete;
  GameTrace& operator=(const GameTrace&) = delete;

  // Subscribes to the controllers of the game scene now in place (call once it is loaded) and records the
  // state it starts in. The subscriptions end with their controllers.
  void Attach();
  // After every frame: a sample when the frame count is a multiple of sampleEvery.
  void AfterFrame();

 private:
  void Detach();

  TraceFile& file_;
  int sampleEvery_;
  Ref<GameController> game_;
  Ref<PlayerController> player_;
  Ref<EquipmentController> outfit_;
  EventToken stateToken_, levelToken_, shadeToken_, tanToken_, equipToken_, impactToken_;
  bool inShadow_ = false;
};

}  // namespace sk
