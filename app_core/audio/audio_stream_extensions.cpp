/*
 * Every operation goes through Found to get from the interface to the concrete AudioStream, which
 * has the setters, and applies its one change when that succeeds.
 */
#include "app_core/audio/audio_stream_extensions.h"

#include "engine/core/log.h"

namespace sk::AudioStreamExtensions {
namespace {
AudioStream* Found(IAudioStream* stream) {
  // The cast gives null for a null pointer and also for another implementation of the interface,
  // so both end in the same warning.
  auto* concrete = dynamic_cast<AudioStream*>(stream);
  if (!concrete) Log::Warning("Stream not found.");
  return concrete;
}
}  // namespace

IAudioStream* SetID(IAudioStream* stream, std::optional<std::string> id) {
  AudioStream* s = Found(stream);
  if (s) s->SetID(std::move(id));
  return s;
}

IAudioStream* SetOnComplete(IAudioStream* stream, std::function<void()> callback) {
  AudioStream* s = Found(stream);
  if (s) s->SetOnComplete(std::move(callback));
  return s;
}

IAudioStream* SetOverrideGroupFlags(IAudioStream* stream, OverrideAudioSettingsFlag flags) {
  AudioStream* s = Found(stream);
  if (s) s->SetOverrideGroupFlags(flags);
  return s;
}

IAudioStream* Stop(IAudioStream* stream) {
  AudioStream* s = Found(stream);
  if (s) s->Stop();
  return s;
}

}  // namespace sk::AudioStreamExtensions
