// Turns a side position to steer to into what a finger does on the screen: press, drag sideways a little
// each frame, lift near the screen's edge and press again further in. The drag is relative, as the
// contestant's movement reads it: a drag across the full screen width asks for `sensitivity` metres of
// side travel, spread over the following frames by the movement's smoothing. The driver keeps its own copy
// of that smoothing, so the travel still owed by earlier drags is known and not asked for twice.
#pragma once

#include "engine/input/input.h"

#include <glm/vec2.hpp>

namespace sk {

struct DragTuning {
  float sensitivity = 10;       // metres of side travel per full screen width of drag
  float smoothTime = 0.15f;     // the movement's side smoothing
  float frameTime = 1.f / 60.f;
  float follow = 0.35f;         // share of the remaining distance the finger covers in a frame
  float maxPixelsPerFrame = 30; // a quick but human finger
  float deadBand = 0.03f;       // metres; closer than this the finger rests
  float edgeMargin = 0.08f;     // share of the screen width kept free at either side
  float pressHeight = 0.3f;     // share of the screen height where the finger presses
};

class DragDriver {
 public:
  DragDriver() = default;
  explicit DragDriver(DragTuning tuning) : tuning_(tuning) {}

  void SetTuning(const DragTuning& tuning) { tuning_ = tuning; }
  const DragTuning& Tuning() const { return tuning_; }

  // One frame of steering from herX toward targetX: presses when the finger is up, drags while it is down,
  // lifts when the next drag would run off the screen (the frame after, it presses again on the other side).
  void Steer(float herX, float targetX, InputState& input);
  // One frame with the finger resting (held or not).
  void Rest(InputState& input);
  // Presses at the given point (pixels, origin bottom-left), if the finger is up.
  void Press(glm::vec2 at, InputState& input);
  void Release(InputState& input);
  // Forgets the travel owed, for a new run (the movement's smoothing has settled by then).
  void Reset();

  bool Held() const { return held_; }
  glm::vec2 Finger() const { return finger_; }
  // Side travel that earlier drags still owe, in metres: what the smoothing will still give with the finger
  // at rest. (Not what was asked minus what was travelled: the smoothing lands on its goal with no velocity
  // when it would pass it, so part of a drag that changes speed is never travelled.)
  float Owed() const;

 private:
  // Advances the copy of the movement's smoothing by one frame with this frame's side input.
  void Advance(float input);

  DragTuning tuning_;
  bool held_ = false;
  glm::vec2 finger_{0.f, 0.f};
  // The frame after a lift near an edge: the side the finger presses again on (-1 left, +1 right, 0 none).
  int regrip_ = 0;
  // Copy of the side smoothing: value and velocity.
  float smoothed_ = 0, velocity_ = 0;
};

}  // namespace sk
