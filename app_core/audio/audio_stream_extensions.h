// Chainable operations on a stream that may be none: given none, each warns "Stream not found." and returns
// none; otherwise each returns the stream it was given.
#pragma once

#include "app_core/audio/audio_stream.h"

#include <functional>
#include <optional>
#include <string>

namespace sk::AudioStreamExtensions {

IAudioStream* SetID(IAudioStream* stream, std::optional<std::string> id);
IAudioStream* SetOnComplete(IAudioStream* stream, std::function<void()> callback);
IAudioStream* SetOverrideGroupFlags(IAudioStream* stream, OverrideAudioSettingsFlag flags);
// Stops the source and completes the stream at once.
IAudioStream* Stop(IAudioStream* stream);

}  // namespace sk::AudioStreamExtensions
