/*
 * Simulates playback by arithmetic on the time passed to Advance. A playing voice stores a base
 * position and the device time it was taken at, so nothing is accumulated per frame; pausing,
 * seeking and wrapping rewrite that pair. Ends of clips are applied when time advances or a
 * playing voice is moved.
 */
#include "engine/audio/silent_audio_device.h"

#include <algorithm>
#include <cmath>

namespace sk {

SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId id) {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}
const SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

VoiceId SilentAudioDevice::CreateVoice(SoundClipPtr clip) {
  if (!clip) return 0;
  // Ids only count up from 1, so a destroyed voice's id is not handed out again and 0 can mean
  // failure.
  VoiceId id = nextId_++;
  voices_[id].clip = std::move(clip);
  return id;
}

void SilentAudioDevice::DestroyVoice(VoiceId voice) { voices_.erase(voice); }

void SilentAudioDevice::SetVolume(VoiceId id, float volume) {
  // NaN would pass through clamp unchanged, so it is treated as silence.
  if (Voice* v = Find(id)) v->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}
void SilentAudioDevice::SetMute(VoiceId id, bool mute) {
  if (Voice* v = Find(id)) v->mute = mute;
}
void SilentAudioDevice::SetLoop(VoiceId id, bool loop) {
  if (Voice* v = Find(id)) v->loop = loop;
}
void SilentAudioDevice::SetSpace(VoiceId id, const VoiceSpace& space) {
  if (Voice* v = Find(id)) v->space = space;
}
void SilentAudioDevice::SetListener(glm::vec3 position, glm::quat rotation) {
  listenerPosition_ = position;
  listenerRotation_ = rotation;
}

void SilentAudioDevice::Play(VoiceId id) {
  if (Voice* v = Find(id)) {
    v->status = VoiceStatus::Playing;
    v->base = 0;
    v->anchor = now_;
  }
}
void SilentAudioDevice::Pause(VoiceId id) {
  Voice* v = Find(id);
  if (!v || v->status != VoiceStatus::Playing) return;
  // Taken before the status changes, because RawPosition adds the elapsed time only for a playing
  // voice.
  v->base = RawPosition(*v);
  v->status = VoiceStatus::Paused;
}
void SilentAudioDevice::Resume(VoiceId id) {
  Voice* v = Find(id);
  if (!v || v->status != VoiceStatus::Paused) return;
  // Restarting the anchor leaves out the time spent paused. A voice paused at position 2 and
  // resumed at device time 9 is at 3 when the time is 10.
  v->anchor = now_;
  v->status = VoiceStatus::Playing;
}
void SilentAudioDevice::Stop(VoiceId id) {
  if (Voice* v = Find(id)) {
    v->status = VoiceStatus::Stopped;
    v->base = 0;
  }
}
void SilentAudioDevice::Seek(VoiceId id, double seconds) {
  Voice* v = Find(id);
  if (!v || v->status == VoiceStatus::Stopped) return;
  const double length = v->clip->Length();
  if (!std::isfinite(seconds)) seconds = 0;
  v->base = std::clamp(seconds, 0.0, length);
  v->anchor = now_;
  // Seeking a playing voice to the end stops it at once, or returns it to 0 if it loops. A paused
  // voice keeps the end position, since Settle ignores it.
  Settle(*v);
}

VoiceStatus SilentAudioDevice::Status(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->status : VoiceStatus::Stopped;
}

double SilentAudioDevice::RawPosition(const Voice& v) const {
  return v.status == VoiceStatus::Playing ? v.base + (now_ - v.anchor) : v.base;
}

double SilentAudioDevice::Position(VoiceId id) const {
  const Voice* v = Find(id);
  if (!v || v->status == VoiceStatus::Stopped) return 0;
  return std::clamp(RawPosition(*v), 0.0, v->clip->Length());
}

// Applies the end of the clip: a looping voice wraps, any other stops.
void SilentAudioDevice::Settle(Voice& v) {
  if (v.status != VoiceStatus::Playing) return;
  const double length = v.clip->Length();
  const double pos = RawPosition(v);
  if (pos < length - kEndTolerance) return;
  if (!v.loop) {
    v.status = VoiceStatus::Stopped;
    v.base = 0;
    return;
  }
  // Handled apart because fmod with a zero length would give NaN.
  if (length <= 0) {  // an empty loop has nowhere to go
    v.base = 0;
    v.anchor = now_;
    return;
  }
  // Keeps the overshoot, even over several loops: position 5.5 in a clip of length 2 becomes 1.5.
  double wrapped = std::fmod(pos, length);
  // A position a hair below a multiple of the length leaves a remainder of almost the full length,
  // which counts as the start of the next pass.
  if (length - wrapped <= kEndTolerance) wrapped = 0;
  v.base = wrapped;
  v.anchor = now_;
}

void SilentAudioDevice::Advance(double realTime) {
  // Time that is not finite or goes backwards is ignored, though the voices are still settled.
  if (std::isfinite(realTime) && realTime > now_) now_ = realTime;
  for (auto& [id, v] : voices_) Settle(v);
}

float SilentAudioDevice::AudibleVolume(VoiceId id) const {
  const Voice* v = Find(id);
  return !v || v->mute ? 0.0f : v->volume;
}
bool SilentAudioDevice::IsLooping(VoiceId id) const {
  const Voice* v = Find(id);
  return v && v->loop;
}
VoiceSpace SilentAudioDevice::Space(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->space : VoiceSpace{};
}

}  // namespace sk
