// The sound device that is heard: OpenAL Soft on the machine's default output (or whatever back-end its own
// configuration picks: ALSOFT_DRIVERS, ALSOFT_CONF). Every voice's status and position follow the same rules,
// on the same clock, as the silent device, which this device keeps beside its OpenAL sources: what the game
// reads never depends on the sound card or on the mixer's timing, and the sources only make it heard.
// Clips become 16-bit buffers, one per clip shared by its voices; clips of more than two channels are mixed
// down to one. Positions turn from the engine's left-handed space (+Z ahead) into OpenAL's right-handed one.
#pragma once

#include "engine/audio/audio_device.h"
#include "engine/audio/silent_audio_device.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace sk {

class OpenAlAudioDevice final : public AudioDevice {
 public:
  // The default output device, its context current; null with a one-line `error` when none opens.
  static std::unique_ptr<OpenAlAudioDevice> Open(std::string& error);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  // "OpenAL Soft (<output device>)", or "OpenAL Soft" for an output without a name of its own.
  const char* Name() const override { return name_.c_str(); }
  VoiceId CreateVoice(SoundClipPtr clip) override;
  void DestroyVoice(VoiceId voice) override;
  size_t VoiceCount() const override { return clock_.VoiceCount(); }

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

  VoiceStatus Status(VoiceId voice) const override { return clock_.Status(voice); }
  double Position(VoiceId voice) const override { return clock_.Position(voice); }
  void Advance(double realTime) override;
  double Now() const override { return clock_.Now(); }

  // What the mixer is doing, for tests: the source of the voice is playing in OpenAL.
  bool SourcePlaying(VoiceId voice) const;
  // The mixer's clock in seconds (what it has mixed so far), or a negative value without the extension
  // that tells it.
  double MixerClock() const;
  // True while no OpenAL call has failed since the last ask (and clears the record).
  bool TakeNoErrors();

 private:
  struct Buffer {
    SoundClipPtr clip;  // kept while a voice uses the buffer
    unsigned id = 0;
    int users = 0;
  };
  struct Source {
    unsigned id = 0;
    const SoundClip* clip = nullptr;
  };
  OpenAlAudioDevice() = default;
  const Source* Find(VoiceId voice) const;
  unsigned BufferFor(const SoundClipPtr& clip);
  void ReleaseBuffer(const SoundClip* clip);
  void ApplyGain(VoiceId voice);
  void Check(const char* what);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::string name_;
  SilentAudioDevice clock_;
  std::unordered_map<VoiceId, Source> sources_;
  std::unordered_map<const SoundClip*, Buffer> buffers_;
  bool errors_ = false;
  bool warned_ = false;
};

}  // namespace sk
