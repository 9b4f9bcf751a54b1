// A sound source: plays one clip on its object through the engine's sound device (audio_system.h). It is
// playing from Play until Stop, the end of a non-looping clip, or its disabling; paused it holds its place
// and reads as not playing. Playback runs on real time, so a time scale of 0 does not hold a sound: pausing
// is the way to hold one.
//
// Disabling the source or deactivating its object stops it (position back to 0; UnPause will not bring it
// back); enabling it again plays from the start when playOnAwake is set and there is a clip. Removal stops
// it and frees its voice. Play on a source that is not active and enabled does nothing but a warning.
// The object's world position goes to the voice when it plays and when a spatial setting changes.
#pragma once

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/serial/assets.h"

#include <memory>

namespace sk {

class AudioSystem;

class SoundSource : public Behaviour {
  SK_COMPONENT(SoundSource)

 public:
  ~SoundSource() override;
  void Reflect(FieldVisitor& v) override;

  // Starts the clip from the beginning (also when paused or already playing).
  void Play();
  // Back to the start; not playing, not paused.
  void Stop();
  // Holds a playing source; does nothing otherwise.
  void Pause();
  // Continues a paused source where it was; does nothing to one that is not paused.
  void UnPause();
  // Started and not yet stopped or ended; false while paused.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Seconds into the clip (held while paused); 0 when stopped.
  double Time() const;
  // Moves a playing or paused source within its clip; ignored when stopped.
  void SetTime(double seconds);

  const Asset<SoundClip>& GetClip() const { return clip_; }
  // Setting a different clip stops the source.
  void SetClip(Asset<SoundClip> clip);
  // A clip made in code (not saved with the scene: it has no path).
  void SetClip(std::shared_ptr<SoundClip> clip) { SetClip(Asset<SoundClip>({}, std::move(clip))); }
  bool GetLoop() const { return loop_; }
  void SetLoop(bool loop);
  // 0..1; a value outside is clamped, and NaN counts as 0.
  float GetVolume() const;
  void SetVolume(float volume);
  bool GetMute() const { return mute_; }
  void SetMute(bool mute);
  // 0 (plain) .. 1 (fully positioned), clamped like the volume.
  float GetSpatialBlend() const;
  void SetSpatialBlend(float blend);
  // Kept as given (a caller may set -inf..+inf to mean "no attenuation"); the device makes sense of them.
  float GetMinDistance() const { return minDistance_; }
  void SetMinDistance(float d);
  float GetMaxDistance() const { return maxDistance_; }
  void SetMaxDistance(float d);
  bool GetPlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // The voice on the device, 0 before the first Play (tests look the voice up on the silent device).
  VoiceId Voice() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The device the voice lives on, or null when the engine's system is gone or its device was swapped.
  AudioDevice* VoiceDevice() const;
  void PushSettings(AudioDevice& device) const;
  void ReleaseVoice();

  Asset<SoundClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  bool playOnAwake_ = true;

  std::weak_ptr<AudioSystem* const> system_;  // empty once the engine's audio system is gone
  uint64_t deviceGeneration_ = 0;
  VoiceId voice_ = 0;
  SoundClipPtr voiceClip_;  // the clip the voice was made for
};

}  // namespace sk
