// One sound device per engine. The first use on an engine makes the device (through the factory: the silent
// device unless the platform layer installed another) and adds one hook at FrameStage::Input that advances
// it to the frame's real time. Input is the first stage after the clock moves, so a clip that runs out by a
// frame's time reads as not playing to every behaviour of that frame (OnFrame, routines, OnLateFrame).
// The engine owns its system through that hook: when the engine goes, so do the system and its device.
#pragma once

#include "engine/audio/audio_device.h"

#include <functional>
#include <memory>

namespace sk {

class Engine;

class AudioSystem {
 public:
  using DeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

  // The system of the current engine, made on first use. Without an engine, a process-wide system that
  // nothing advances (sources can be set up but time does not pass for them).
  static AudioSystem& Current();
  // The same, for holders that keep it weakly (a strong holder would keep a system whose engine is gone).
  static std::shared_ptr<AudioSystem> CurrentShared();
  // Process-wide: how devices are made from now on. An empty factory restores the silent device.
  static void SetDeviceFactory(DeviceFactory factory);

  AudioDevice& Device();
  // Swaps the device (tests, or a back-end that comes up late). Voices of the old device are gone; sources
  // notice their voice is unknown and read as stopped.
  void UseDevice(std::unique_ptr<AudioDevice> device);
  // Moves on each time a device is made or swapped, so holders of voice ids can tell theirs are gone.
  uint64_t DeviceGeneration() const { return generation_; }
  // Number of times the hook advanced the device, for tests.
  uint64_t Advances() const { return advances_; }

  AudioSystem() = default;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

 private:
  friend struct AudioSystemAccess;
  void Advance(double realTime);

  Engine* engine_ = nullptr;  // the owner; it outlives the system, whose only strong owner is its hook
  std::unique_ptr<AudioDevice> device_;
  uint64_t advances_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace sk
