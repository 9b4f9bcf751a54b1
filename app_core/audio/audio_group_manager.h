// The registry of audio groups: "Music" and "Default" from the start, others made on first request by id,
// never removed. Stream lookups go through the groups in creation order. While the time manager pauses the
// game, the "Default" group is paused; music and every other group play on. One per run, kept across loads;
// it needs the time manager to exist first.
#pragma once

#include "app_core/audio/audio_group.h"
#include "engine/core/component.h"

#include <memory>
#include <vector>

namespace sk {

class IAudioGroupManager {
 public:
  virtual ~IAudioGroupManager() = default;
  virtual IAudioGroup* DefaultGroup() const = 0;
  virtual IAudioGroup* MusicGroup() const = 0;
  // Finds or makes the group; none for a none id.
  virtual IAudioGroup* GetGroup(StreamKey id) = 0;
  virtual IAudioStream* GetStream(StreamKey id) const = 0;
  virtual IAudioStream* GetStreamByClip(const SoundClip* clip) const = 0;
  virtual IAudioStream* GetStreamByClip(StreamKey clipName) const = 0;
  // Always a list (empty for a none key): each group's matches, groups in creation order.
  virtual std::vector<IAudioStream*> GetStreams(StreamKey id) const = 0;
  virtual std::vector<IAudioStream*> GetStreamsByClip(const SoundClip* clip) const = 0;
  virtual std::vector<IAudioStream*> GetStreamsByClip(StreamKey clipName) const = 0;
};

class AudioGroupManager final : public Behaviour, public IAudioGroupManager {
  SK_COMPONENT(AudioGroupManager)
 public:
  struct Constants {
    static constexpr const char* MusicGroupID = "Music";
    static constexpr const char* DefaultGroupID = "Default";
  };

  // The live registry, or null.
  static IAudioGroupManager* Instance();

  IAudioGroup* DefaultGroup() const override { return _defaultGroup; }
  IAudioGroup* MusicGroup() const override { return _musicGroup; }
  AudioGroup* GetGroup(StreamKey id) override;
  IAudioStream* GetStream(StreamKey id) const override;
  IAudioStream* GetStreamByClip(const SoundClip* clip) const override;
  IAudioStream* GetStreamByClip(StreamKey clipName) const override;
  std::vector<IAudioStream*> GetStreams(StreamKey id) const override;
  std::vector<IAudioStream*> GetStreamsByClip(const SoundClip* clip) const override;
  std::vector<IAudioStream*> GetStreamsByClip(StreamKey clipName) const override;

  // Every group made so far, in creation order.
  size_t GroupCount() const { return _groups.size(); }

  void OnCreate() override;

 private:
  void OnPause(bool pause);

  std::vector<std::unique_ptr<AudioGroup>> _groups;
  AudioGroup* _musicGroup = nullptr;
  AudioGroup* _defaultGroup = nullptr;
};

}  // namespace sk
