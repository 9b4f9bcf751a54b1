#include "engine/audio/audio_system.h"

#include "engine/audio/silent_audio_device.h"
#include "engine/core/engine.h"

#include <unordered_map>

namespace sk {

struct AudioSystemAccess {
  static void Advance(AudioSystem& s, double t) { s.Advance(t); }
};

namespace {

AudioSystem::DeviceFactory& Factory() {
  static AudioSystem::DeviceFactory f;
  return f;
}

// Weak: the engine's hook holds the only strong owner, so an engine freed and another made at the same
// address never inherits the old system.
std::unordered_map<const Engine*, std::weak_ptr<AudioSystem>>& Systems() {
  static std::unordered_map<const Engine*, std::weak_ptr<AudioSystem>> m;
  return m;
}

}  // namespace

std::shared_ptr<AudioSystem> AudioSystem::CurrentShared() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    static std::shared_ptr<AudioSystem> detached = std::make_shared<AudioSystem>();
    return detached;
  }
  auto& systems = Systems();
  if (auto existing = systems[engine].lock()) return existing;
  // Drop entries of engines that are gone, so the map stays as small as the number of live engines.
  std::erase_if(systems, [](const auto& kv) { return kv.second.expired(); });
  auto system = std::make_shared<AudioSystem>();
  system->engine_ = engine;
  systems[engine] = system;
  engine->AddHook(FrameStage::Input, [system, engine] {
    AudioSystemAccess::Advance(*system, engine->GetTime().realTime);
  });
  return system;
}

AudioSystem& AudioSystem::Current() { return *CurrentShared(); }

void AudioSystem::SetDeviceFactory(DeviceFactory factory) { Factory() = std::move(factory); }

AudioDevice& AudioSystem::Device() {
  if (!device_) {
    if (Factory()) device_ = Factory()();
    if (!device_) device_ = std::make_unique<SilentAudioDevice>();
    ++generation_;
    // A device made mid-run starts at the engine's present moment, not at zero.
    if (engine_) device_->Advance(engine_->GetTime().realTime);
  }
  return *device_;
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  device_ = std::move(device);
  ++generation_;
  if (device_ && engine_) device_->Advance(engine_->GetTime().realTime);
}

void AudioSystem::Advance(double realTime) {
  ++advances_;
  if (device_) device_->Advance(realTime);
}

AudioDevice& AudioDevice::Current() { return AudioSystem::Current().Device(); }

}  // namespace sk
