// The sound output seen by the engine: voices that play one clip each, with volume, mute, loop, a place in
// space and a playback position. A device is advanced once per frame with the real time since start, so
// playback follows the clock of the engine that drives it, never the time scale. Back-ends: the silent
// device (silent_audio_device.h, for tests, headless runs and machines without a sound card) and, with the
// window, a native one. Voice ids are never reused; a call with an unknown or released id does nothing.
#pragma once

#include "engine/audio/sound_clip.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace sk {

using VoiceId = uint64_t;  // 0 is never a voice

enum class VoiceStatus {
  Stopped,  // never started, stopped, or ended by itself (a non-looping clip ran out); position 0
  Playing,
  Paused,   // holds its position
};

// How a voice sits in space; blend 0 is plain two-dimensional sound, 1 fully positioned.
struct VoiceSpace {
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;
  glm::vec3 position{0};
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;

  // A stopped voice for the clip (which must not be null); 0 when the device cannot make one.
  virtual VoiceId CreateVoice(SoundClipPtr clip) = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;
  virtual size_t VoiceCount() const = 0;

  // Volume is linear, 0..1 (values outside are clamped); mute silences a voice that keeps running.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetMute(VoiceId voice, bool mute) = 0;
  // A looping voice wraps at the clip's end and never stops by itself.
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  virtual void SetSpace(VoiceId voice, const VoiceSpace& space) = 0;
  virtual void SetListener(glm::vec3 position, glm::quat rotation) = 0;

  // Starts from the beginning, from any state.
  virtual void Play(VoiceId voice) = 0;
  // Pause holds a playing voice; Resume continues a paused one. Either does nothing in another state.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // Moves the position (clamped into the clip; wrapped for a looping voice) without changing the status.
  virtual void Seek(VoiceId voice, double seconds) = 0;

  virtual VoiceStatus Status(VoiceId voice) const = 0;
  // Seconds into the clip; 0 when stopped.
  virtual double Position(VoiceId voice) const = 0;
  bool IsFinished(VoiceId voice) const { return Status(voice) == VoiceStatus::Stopped; }

  // Moves playback on to `realTime` (seconds since the engine started, never decreasing; a smaller value
  // is taken as no time passing). Voices that reach their end here become Stopped.
  virtual void Advance(double realTime) = 0;
  // The time of the last Advance: the moment new voices start from.
  virtual double Now() const = 0;

  // The device of the current engine (created on first use; see audio_system.h).
  static AudioDevice& Current();
};

}  // namespace sk
