/*
 * Finds the audio system for the current engine and makes its output device when first asked for.
 * The engine's input hook passes real time on to that device, if there is one. Making or swapping
 * a device raises the generation and brings the new one up to the engine's time.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/silent_audio_device.h"

namespace sk {
namespace {

AudioSystem::DeviceFactory& Factory() {
  // A local static is built on first call, so a factory can be installed even during static
  // initialisation.
  static AudioSystem::DeviceFactory f;
  return f;
}

}  // namespace

AudioSystem::AudioSystem() : token_(std::make_shared<AudioSystem* const>(this)) {}

AudioSystem::AudioSystem(Engine& engine) : engine_(&engine), token_(std::make_shared<AudioSystem* const>(this)) {
  engine.AddHook(FrameStage::Input, [this] { Advance(engine_->GetTime().realTime); });
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Current() {
  if (Engine* engine = Engine::CurrentOrNull()) return engine->System<AudioSystem>();
  static AudioSystem* detached = new AudioSystem();  // never freed: sources may ask for it at exit
  return *detached;
}

void AudioSystem::SetDeviceFactory(DeviceFactory factory) { Factory() = std::move(factory); }

AudioDevice& AudioSystem::Device() {
  if (!device_) {
    if (Factory()) device_ = Factory()();
    // Covers both no factory and a factory that returned null.
    if (!device_) device_ = std::make_unique<SilentAudioDevice>();
    ++generation_;
    // A device made mid-run starts at the engine's present moment, not at zero.
    if (engine_) device_->Advance(engine_->GetTime().realTime);
  }
  return *device_;
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  // Null is allowed: the next call to Device makes a fresh one and raises the generation again.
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
