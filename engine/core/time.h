// The engine's clock, read by game code through static accessors. Scaled times stop with a time scale of
// 0; unscaled times advance by the real frame time. Inside a physics step, DeltaTime is the physics step.
#pragma once

#include <cstdint>

namespace sk {

struct TimeState {
  double deltaTime = 0;          // scaled frame time (the physics step while a step runs)
  double unscaledDeltaTime = 0;  // real frame time, capped
  double realDeltaTime = 0;      // real frame time as the frame was given it, uncapped (what a replay repeats)
  double gameTime = 0;           // scaled time since start
  double unscaledTime = 0;       // unscaled time since start
  double realTime = 0;           // real time since start
  double physicsTime = 0;        // scaled time up to which physics has stepped
  uint64_t frameCount = 0;
  double timeScale = 1;
  double physicsStep = 0.02;
  double maxFrameTime = 1.0 / 3.0;
  int targetFrameRate = -1;
  bool inPhysicsStep = false;
};

class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float GameTime();
  static double GameTimeExact();
  static float UnscaledTime();
  static float RealTime();
  static double RealTimeExact();
  static uint64_t FrameCount();
  static float TimeScale();
  // Negative scales are refused (clamped to 0) since time never runs backwards.
  static void SetTimeScale(float scale);
  static float PhysicsStep();
  static void SetPhysicsStep(float seconds);
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool InPhysicsStep();

  static TimeState& State();  // the current engine's clock
};

}  // namespace sk
