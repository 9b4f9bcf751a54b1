// One sound device per engine, as an engine system. The first use on an engine makes the device (through
// the factory: the silent device unless the platform layer installed another) and adds one hook at
// FrameStage::Input that advances it to the frame's real time. Input is the first stage after the clock
// moves, so a clip that runs out by a frame's time reads as not playing to every behaviour of that frame
// (OnFrame, routines, OnLateFrame). The engine owns the system; it goes after the engine's objects.
#pragma once

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"

#include <functional>
#include <memory>

namespace sk {

class AudioSystem final : public EngineSystem {
 public:
  using DeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The system of the current engine, made on first use. Without an engine, a process-wide system that
  // nothing advances (time does not pass for its voices).
  static AudioSystem& Current();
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

  // A handle that reads empty once the system is gone, for holders that may outlive it.
  std::weak_ptr<AudioSystem* const> Token() const { return token_; }

 private:
  AudioSystem();  // the detached system
  void Advance(double realTime);

  Engine* engine_ = nullptr;
  std::unique_ptr<AudioDevice> device_;
  uint64_t advances_ = 0;
  uint64_t generation_ = 0;
  std::shared_ptr<AudioSystem* const> token_;
};

}  // namespace sk
