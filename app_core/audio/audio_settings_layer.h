// One level of sound control: a volume factor, a mute switch and a pause switch, each announced to its
// listeners. Volume is announced on every write (and every step of a volume tween); mute and pause only when
// they change. The layer stores whatever volume it is given: limits are the sound source's business.
#pragma once

#include "engine/core/event.h"
#include "engine/serial/reflect.h"
#include "engine/tween/tween.h"

#include <cstdint>

namespace sk {

// The read-only view handed out to everybody; only holders of the concrete layer change it.
class IAudioSettingsLayer {
 public:
  virtual ~IAudioSettingsLayer() = default;
  virtual float GetVolume() const = 0;
  virtual bool GetMute() const = 0;
  virtual bool GetPause() const = 0;
  Event<float> OnVolumeChanged;
  Event<bool> OnMute;
  Event<bool> OnPause;
};

// Anything that owns a layer: a group, a stream, the global settings.
class IAudioSettingsContainer {
 public:
  virtual ~IAudioSettingsContainer() = default;
  virtual IAudioSettingsLayer& Settings() = 0;
};

// Which of its group's settings a stream ignores; the global level is never ignored.
enum class OverrideAudioSettingsFlag : uint8_t { None = 0, Volume = 1, Mute = 2, Pause = 4 };

constexpr OverrideAudioSettingsFlag operator|(OverrideAudioSettingsFlag a, OverrideAudioSettingsFlag b) {
  return static_cast<OverrideAudioSettingsFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(OverrideAudioSettingsFlag flags, OverrideAudioSettingsFlag flag) {
  return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) != 0;
}

class AudioSettingsLayer final : public IAudioSettingsLayer {
 public:
  AudioSettingsLayer() = default;
  // The volume tween writes into this layer, so it must not outlive it.
  ~AudioSettingsLayer() override { StopTween(); }
  AudioSettingsLayer(const AudioSettingsLayer&) = delete;
  AudioSettingsLayer& operator=(const AudioSettingsLayer&) = delete;

  float GetVolume() const override { return _volume; }
  bool GetMute() const override { return _mute; }
  bool GetPause() const override { return _pause; }

  // Stops a running volume tween where it is, then stores and announces the value.
  void SetVolume(float volume);
  void SetMute(bool mute);
  void SetPause(bool pause);

  // Volume 1, unmuted, unpaused; only the volume is announced unconditionally.
  void Reset();
  // From the current volume to endValue with the tween library's defaults; each step is announced.
  Tween TweenVolume(float endValue, float duration);
  // Leaves the volume where the tween put it; announces nothing.
  void StopTween();
  Tween VolumeTween() const { return _volumeTweener; }

  // The values travel with the holder's copies; tween and listeners stay behind.
  void Reflect(FieldVisitor& v) {
    v.Field("_mute", _mute);
    v.Field("_volume", _volume);
    v.Field("_pause", _pause);
  }

 private:
  bool _mute = false;
  float _volume = 1;
  bool _pause = false;
  Tween _volumeTweener;
};

}  // namespace sk

SK_FLAGS(sk::OverrideAudioSettingsFlag, None, Volume, Mute, Pause)
