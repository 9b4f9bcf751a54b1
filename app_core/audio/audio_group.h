// A named set of streams sharing one audio layer. Members are kept in the order they joined; lookups by
// stream id, by clip and by clip name compare exact, case-sensitive text and answer in that order. A none
// key finds nothing: a single lookup answers none, a list lookup answers no list at all.
#pragma once

#include "app_core/audio/audio_settings_layer.h"
#include "app_core/audio/audio_stream_interface.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

using StreamKey = std::optional<std::string_view>;

class IAudioGroup : public IAudioSettingsContainer {
 public:
  virtual const std::optional<std::string>& GetID() const = 0;
  virtual IAudioStream* GetStream(StreamKey id) const = 0;
  virtual IAudioStream* GetStreamByClip(const SoundClip* clip) const = 0;
  virtual IAudioStream* GetStreamByClip(StreamKey clipName) const = 0;
  virtual std::optional<std::vector<IAudioStream*>> GetStreams(StreamKey id) const = 0;
  virtual std::optional<std::vector<IAudioStream*>> GetStreamsByClip(const SoundClip* clip) const = 0;
  virtual std::optional<std::vector<IAudioStream*>> GetStreamsByClip(StreamKey clipName) const = 0;
};

class AudioGroup final : public IAudioGroup {
 public:
  explicit AudioGroup(std::optional<std::string> id = std::nullopt) : _id(std::move(id)) {}
  // Members still in the group lose it with the group, so none of them keeps a dangling pointer.
  ~AudioGroup() override;
  AudioGroup(const AudioGroup&) = delete;
  AudioGroup& operator=(const AudioGroup&) = delete;

  const std::optional<std::string>& GetID() const override { return _id; }
  void SetID(std::optional<std::string> id) { _id = std::move(id); }
  AudioSettingsLayer& Settings() override { return _settings; }

  IAudioStream* GetStream(StreamKey id) const override;
  IAudioStream* GetStreamByClip(const SoundClip* clip) const override;
  IAudioStream* GetStreamByClip(StreamKey clipName) const override;
  std::optional<std::vector<IAudioStream*>> GetStreams(StreamKey id) const override;
  std::optional<std::vector<IAudioStream*>> GetStreamsByClip(const SoundClip* clip) const override;
  std::optional<std::vector<IAudioStream*>> GetStreamsByClip(StreamKey clipName) const override;

  // For streams joining and leaving: no duplicate check; Remove takes the first occurrence.
  void Add(IAudioStream* stream) { _streams.push_back(stream); }
  bool Remove(IAudioStream* stream);
  const std::vector<IAudioStream*>& Streams() const { return _streams; }

 private:
  std::optional<std::string> _id;
  std::vector<IAudioStream*> _streams;
  AudioSettingsLayer _settings;
};

}  // namespace sk
