// The silent device: plays nothing, but keeps every voice's position exactly as a real device would, on the
// real time it is advanced with. A non-looping clip of length L started at device time t ends (becomes
// Stopped) at the first Advance whose time is >= t + L; a looping one wraps; a paused one holds its place.
#pragma once

#include "engine/audio/audio_device.h"

#include <unordered_map>

namespace sk {

class SilentAudioDevice final : public AudioDevice {
 public:
  // Positions within this much of the end count as the end, so that a clip of 1 s ends on the 60th frame
  // of 1/60 s even though the sum of sixty 1/60 steps falls a hair short of 1.
  static constexpr double kEndTolerance = 1e-9;

  const char* Name() const override { return "silent"; }
  VoiceId CreateVoice(SoundClipPtr clip) override;
  void DestroyVoice(VoiceId voice) override;
  size_t VoiceCount() const override { return voices_.size(); }

  void SetVolume(VoiceId voice, float volume) override;
  void SetMute(VoiceId voice, bool mute) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void SetSpace(VoiceId voice, const VoiceSpace& space) override;
  void SetListener(glm::vec3 position, glm::quat rotation) override;

  void Play(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  void Seek(VoiceId voice, double seconds) override;

  VoiceStatus Status(VoiceId voice) const override;
  double Position(VoiceId voice) const override;

  void Advance(double realTime) override;
  double Now() const override { return now_; }

  // What a real device would be playing, for tests: volume after clamping, 0 when muted.
  float AudibleVolume(VoiceId voice) const;
  bool IsLooping(VoiceId voice) const;
  VoiceSpace Space(VoiceId voice) const;

 private:
  struct Voice {
    SoundClipPtr clip;
    VoiceStatus status = VoiceStatus::Stopped;
    // While playing the position is base + (now - anchor): exact however the frames fall.
    double base = 0;
    double anchor = 0;
    float volume = 1;
    bool mute = false;
    bool loop = false;
    VoiceSpace space;
  };
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  double RawPosition(const Voice& v) const;
  void Settle(Voice& v);

  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId nextId_ = 1;
  double now_ = 0;
  glm::vec3 listenerPosition_{0};
  glm::quat listenerRotation_{1, 0, 0, 0};
};

}  // namespace sk
