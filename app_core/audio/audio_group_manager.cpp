/*
 * Finds groups by scanning one growing list, and answers stream queries by asking the groups in
 * turn. The public lookups screen out none keys, then share two templates: one stops at the first
 * match, the other gathers all of them. Creation claims the singleton before it makes the two
 * fixed groups and hooks the pause event.
 */
#include "app_core/audio/audio_group_manager.h"

#include "app_core/audio/audio_container_extensions.h"
#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/log.h"

namespace sk {
namespace {

template <class Key>
IAudioStream* FirstOf(const std::vector<std::unique_ptr<AudioGroup>>& groups, const Key& key, bool byClip) {
  for (const auto& g : groups) {
    IAudioStream* s;
    // A clip pointer has no id lookup to choose, so this branch is fixed at compile time and
    // byClip is not looked at.
    if constexpr (std::is_same_v<Key, const SoundClip*>) s = g->GetStreamByClip(key);
    else s = byClip ? g->GetStreamByClip(key) : g->GetStream(key);
    if (s) return s;
  }
  return nullptr;
}

template <class Key>
std::vector<IAudioStream*> AllOf(const std::vector<std::unique_ptr<AudioGroup>>& groups, const Key& key, bool byClip) {
  std::vector<IAudioStream*> out;
  for (const auto& g : groups) {
    std::optional<std::vector<IAudioStream*>> found;
    if constexpr (std::is_same_v<Key, const SoundClip*>) found = g->GetStreamsByClip(key);
    else found = byClip ? g->GetStreamsByClip(key) : g->GetStreams(key);
    // A group's answer may be none instead of an empty list; both add nothing.
    if (found) out.insert(out.end(), found->begin(), found->end());
  }
  return out;
}
}  // namespace

SK_REGISTER_COMPONENT(AudioGroupManager)

IAudioGroupManager* AudioGroupManager::Instance() { return PersistentSingleton<AudioGroupManager>::Get(); }

void AudioGroupManager::OnCreate() {
  // An instance that fails to claim the singleton leaves here, with no groups made and no pause
  // handler on.
  if (!PersistentSingleton<AudioGroupManager>::Claim(*this)) return;
  // Made first, so a single lookup that matches in both fixed groups answers with the stream in
  // "Music".
  _musicGroup = GetGroup(Constants::MusicGroupID);
  _defaultGroup = GetGroup(Constants::DefaultGroupID);
  if (ITimeManager* time = TimeManager::Instance()) {
    time->OnPauseEvent.Subscribe(this, &AudioGroupManager::OnPause);
  } else {
    Log::Error("AudioGroupManager: no TimeManager exists yet; pausing the game will not pause the \"{}\" group",
               Constants::DefaultGroupID);
  }
}

void AudioGroupManager::OnPause(bool pause) { AudioContainerExtensions::SetPause(DefaultGroup(), pause); }

AudioGroup* AudioGroupManager::GetGroup(StreamKey id) {
  if (!id) return nullptr;
  for (const auto& g : _groups)
    if (g->GetID() && *g->GetID() == *id) return g.get();
  // The list holds pointers, so growing it moves no group, and the addresses kept in _musicGroup
  // and _defaultGroup stay good.
  _groups.push_back(std::make_unique<AudioGroup>(std::string(*id)));
  return _groups.back().get();
}

IAudioStream* AudioGroupManager::GetStream(StreamKey id) const {
  return id ? FirstOf(_groups, id, false) : nullptr;
}
IAudioStream* AudioGroupManager::GetStreamByClip(const SoundClip* clip) const {
  return clip ? FirstOf(_groups, clip, true) : nullptr;
}
IAudioStream* AudioGroupManager::GetStreamByClip(StreamKey clipName) const {
  return clipName ? FirstOf(_groups, clipName, true) : nullptr;
}
std::vector<IAudioStream*> AudioGroupManager::GetStreams(StreamKey id) const {
  return id ? AllOf(_groups, id, false) : std::vector<IAudioStream*>{};
}
std::vector<IAudioStream*> AudioGroupManager::GetStreamsByClip(const SoundClip* clip) const {
  return clip ? AllOf(_groups, clip, true) : std::vector<IAudioStream*>{};
}
std::vector<IAudioStream*> AudioGroupManager::GetStreamsByClip(StreamKey clipName) const {
  return clipName ? AllOf(_groups, clipName, true) : std::vector<IAudioStream*>{};
}

}  // namespace sk
