// A sound clip: named float PCM, interleaved by channel, at one sample rate. Clips are immutable once made
// and shared by every source and voice that plays them; as assets they are rendered from recipes.
#pragma once

#include "engine/serial/assets.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class SoundClip {
 public:
  static constexpr int kMinSampleRate = 1000;
  static constexpr int kMaxSampleRate = 192000;
  static constexpr int kMaxChannels = 8;

  // A clip made in code. Null, with an error line naming the clip, for a sample rate outside
  // kMinSampleRate..kMaxSampleRate, a channel count outside 1..kMaxChannels, a sample count that is not a
  // whole number of frames, or a sample that is not finite.
  static std::shared_ptr<SoundClip> Create(std::string name, int sampleRate, int channels, std::vector<float> samples);
  // Silence of the given length (mono), so tests and placeholders need no data.
  static std::shared_ptr<SoundClip> Silence(std::string name, double seconds, int sampleRate = 22050);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  const std::vector<float>& Samples() const { return samples_; }
  // Samples per channel.
  size_t FrameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
  // Length in seconds: FrameCount / SampleRate.
  double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }
  // Largest absolute sample.
  float Peak() const;

  SoundClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
      : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

 private:
  std::string name_;
  int sampleRate_ = 22050;
  int channels_ = 1;
  std::vector<float> samples_;
};

using SoundClipPtr = std::shared_ptr<const SoundClip>;

// A clip asset is a synthesiser recipe: Assets::Load<SoundClip>("sounds/pickup") renders
// assets/sounds/pickup.json once and shares the clip (see sound_recipe.h for the format).
template <>
struct AssetTraits<SoundClip> {
  static constexpr const char* kExtension = ".json";
  static std::shared_ptr<SoundClip> Load(const std::string& fullPath, std::string& error);
};

}  // namespace sk
