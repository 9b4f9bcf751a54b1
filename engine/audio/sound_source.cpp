/*
 * Ties a scene object to a voice on the sound device. Play makes the voice when there is none that
 * fits, sends it the settings and starts it; the other controls reach it through VoiceDevice and
 * do nothing when that finds no device. Setters store their value first, so a change made without
 * a voice is sent at the next Play. Stopping keeps the voice for reuse, while a new clip,
 * OnDestroy or the destructor releases it.
 */
#include "engine/audio/sound_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(SoundSource)

namespace {
// NaN is handled first because std::clamp would hand it back unchanged.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Harmless after OnDestroy: the first release zeroes voice_, so VoiceDevice then returns null.
SoundSource::~SoundSource() { ReleaseVoice(); }

// Values loaded through here bypass the setters, which is why GetVolume and GetSpatialBlend clamp
// on reading and Play compares the clip with the voice's.
void SoundSource::Reflect(FieldVisitor& v) {
  v.Field("clip", clip_);
  v.Field("loop", loop_);
  v.Field("volume", volume_);
  v.Field("mute", mute_);
  v.Field("spatialBlend", spatialBlend_);
  v.Field("minDistance", minDistance_);
  v.Field("maxDistance", maxDistance_);
  v.Field("playOnAwake", playOnAwake_);
}

// A voice id has meaning only on the device that made it, so the id is used only while the system
// lives and its device generation still matches.
AudioDevice* SoundSource::VoiceDevice() const {
  if (!voice_) return nullptr;
  auto token = system_.lock();
  if (!token || (*token)->DeviceGeneration() != deviceGeneration_) return nullptr;
  return &(*token)->Device();
}

VoiceId SoundSource::Voice() const { return VoiceDevice() ? voice_ : 0; }

void SoundSource::ReleaseVoice() {
  if (AudioDevice* d = VoiceDevice()) d->DestroyVoice(voice_);
  voice_ = 0;
  voiceClip_.reset();
}

// The position is sampled at this moment; moving the object later does not by itself reach the
// voice.
void SoundSource::PushSettings(AudioDevice& d) const {
  d.SetVolume(voice_, GetVolume());
  d.SetMute(voice_, mute_);
  d.SetLoop(voice_, loop_);
  VoiceSpace space;
  space.spatialBlend = GetSpatialBlend();
  space.minDistance = minDistance_;
  space.maxDistance = maxDistance_;
  space.position = GetTransform().Position();
  d.SetSpace(voice_, space);
}

void SoundSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("SoundSource on '{}': Play on a disabled or inactive source does nothing", GetObject().Path());
    return;
  }
  if (!clip_) {
    Log::Warning("SoundSource on '{}': Play without a clip does nothing", GetObject().Path());
    return;
  }
  AudioDevice* device = VoiceDevice();
  if (device && voiceClip_ != clip_.Shared()) {
    // The clip field changed under the voice (a load or a copy wrote it directly).
    ReleaseVoice();
    device = nullptr;
  }
  if (!device) {
    // Any id left here belongs to a device that can no longer be reached, so it is dropped, not
    // destroyed.
    voice_ = 0;
    AudioSystem& system = AudioSystem::Current();
    device = &system.Device();
    voice_ = device->CreateVoice(clip_.Shared());
    if (!voice_) {
      Log::Warning("SoundSource on '{}': the {} sound device made no voice for '{}'", GetObject().Path(),
                   device->Name(), clip_->Name());
      return;
    }
    system_ = system.Token();
    deviceGeneration_ = system.DeviceGeneration();
    voiceClip_ = clip_.Shared();
  }
  // Sent before the start, so that the sound does not begin with old settings.
  PushSettings(*device);
  device->Play(voice_);
}

void SoundSource::Stop() {
  if (AudioDevice* d = VoiceDevice()) d->Stop(voice_);
}

void SoundSource::Pause() {
  if (AudioDevice* d = VoiceDevice()) d->Pause(voice_);
}

void SoundSource::UnPause() {
  if (AudioDevice* d = VoiceDevice()) d->Resume(voice_);
}

bool SoundSource::IsPlaying() const {
  AudioDevice* d = VoiceDevice();
  return d && d->Status(voice_) == VoiceStatus::Playing;
}

bool SoundSource::IsPaused() const {
  AudioDevice* d = VoiceDevice();
  return d && d->Status(voice_) == VoiceStatus::Paused;
}

double SoundSource::Time() const {
  AudioDevice* d = VoiceDevice();
  return d ? d->Position(voice_) : 0.0;
}

void SoundSource::SetTime(double seconds) {
  if (AudioDevice* d = VoiceDevice()) d->Seek(voice_, seconds);
}

void SoundSource::SetClip(Asset<SoundClip> clip) {
  // Compared before clip_ is overwritten; setting the same clip again leaves it playing.
  if (clip.Shared() != clip_.Shared()) ReleaseVoice();
  clip_ = std::move(clip);
}

void SoundSource::SetLoop(bool loop) {
  loop_ = loop;
  if (AudioDevice* d = VoiceDevice()) d->SetLoop(voice_, loop_);
}

float SoundSource::GetVolume() const { return Unit(volume_); }

void SoundSource::SetVolume(float volume) {
  volume_ = Unit(volume);
  if (AudioDevice* d = VoiceDevice()) d->SetVolume(voice_, volume_);
}

void SoundSource::SetMute(bool mute) {
  mute_ = mute;
  if (AudioDevice* d = VoiceDevice()) d->SetMute(voice_, mute_);
}

float SoundSource::GetSpatialBlend() const { return Unit(spatialBlend_); }

void SoundSource::SetSpatialBlend(float blend) {
  spatialBlend_ = Unit(blend);
  if (AudioDevice* d = VoiceDevice()) PushSettings(*d);
}

void SoundSource::SetMinDistance(float d) {
  minDistance_ = d;
  if (AudioDevice* dev = VoiceDevice()) PushSettings(*dev);
}

void SoundSource::SetMaxDistance(float d) {
  maxDistance_ = d;
  if (AudioDevice* dev = VoiceDevice()) PushSettings(*dev);
}

void SoundSource::OnEnable() {
  // The clip is tested here so that enabling a source without one does not log Play's warning.
  if (playOnAwake_ && clip_) Play();
}

void SoundSource::OnDisable() { Stop(); }

void SoundSource::OnDestroy() { ReleaseVoice(); }

}  // namespace sk
