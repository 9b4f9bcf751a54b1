/*
 * Checks sample data before making a clip from it, builds silent clips through the same checks,
 * and measures loudness. Bad data is logged and gives null, so callers of Create must test the
 * result.
 */
#include "engine/audio/sound_clip.h"

#include "engine/audio/sound_recipe.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace sk {

std::shared_ptr<SoundClip> SoundClip::Create(std::string name, int sampleRate, int channels,
                                             std::vector<float> samples) {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    Log::Error("sound clip '{}': sample rate {} is outside {}..{}", name, sampleRate, kMinSampleRate, kMaxSampleRate);
    return nullptr;
  }
  if (channels < 1 || channels > kMaxChannels) {
    Log::Error("sound clip '{}': channel count {} is outside 1..{}", name, channels, kMaxChannels);
    return nullptr;
  }
  // Relies on the channel check above, which rules out division by zero.
  if (samples.size() % static_cast<size_t>(channels) != 0) {
    Log::Error("sound clip '{}': {} samples do not make whole frames of {} channels", name, samples.size(), channels);
    return nullptr;
  }
  for (size_t i = 0; i < samples.size(); ++i)
    if (!std::isfinite(samples[i])) {
      Log::Error("sound clip '{}': sample {} is not a finite number", name, i);
      return nullptr;
    }
  return std::make_shared<SoundClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<SoundClip> SoundClip::Silence(std::string name, double seconds, int sampleRate) {
  // The negated test also catches NaN. Lengths over an hour become an empty clip, not an hour-long
  // one.
  if (!(seconds >= 0) || seconds > 3600) seconds = 0;
  // One channel makes frames equal samples: 0.5 s at 44100 gives 22050.
  size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  return Create(std::move(name), sampleRate, 1, std::vector<float>(frames, 0.0f));
}

std::shared_ptr<SoundClip> AssetTraits<SoundClip>::Load(const std::string& fullPath, std::string& error) {
  return LoadSoundRecipe(fullPath, &error);
}

float SoundClip::Peak() const {
  float peak = 0;
  // Negative swings count by size, so -0.8 and 0.5 give 0.8; no samples give 0.
  for (float s : samples_) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace sk
