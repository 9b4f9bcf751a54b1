/*
 * Answers a group's lookups with two shared searches: First stops at the earliest match, while All
 * copies every match, and both take one of three predicates. The public lookups turn away a none
 * key before any predicate runs, so an empty list means a usable key that matched nothing. The
 * group holds plain pointers, and neither the destructor nor Remove deletes a stream.
 */
#include "app_core/audio/audio_group.h"

#include "app_core/audio/audio_stream.h"

#include <algorithm>

namespace sk {
namespace {

// The id is tested before it is read, so a stream without one matches no key, not even an empty
// one.
bool IdIs(const IAudioStream* s, std::string_view id) { return s->GetID() && *s->GetID() == id; }
bool ClipIs(const IAudioStream* s, const SoundClip* clip) { return s->GetClip().Get() == clip; }
bool ClipNamed(const IAudioStream* s, std::string_view name) { return s->GetClip() && s->GetClip()->Name() == name; }

template <class Pred>
IAudioStream* First(const std::vector<IAudioStream*>& streams, Pred pred) {
  auto it = std::find_if(streams.begin(), streams.end(), pred);
  return it == streams.end() ? nullptr : *it;
}

template <class Pred>
std::vector<IAudioStream*> All(const std::vector<IAudioStream*>& streams, Pred pred) {
  std::vector<IAudioStream*> out;
  std::copy_if(streams.begin(), streams.end(), std::back_inserter(out), pred);
  return out;
}

}  // namespace

AudioGroup::~AudioGroup() {
  // Moved out first: a Remove made from within ForgetGroup would find an empty list and leave this
  // loop's iterators valid.
  auto members = std::move(_streams);
  for (IAudioStream* s : members)
    if (auto* stream = dynamic_cast<AudioStream*>(s)) stream->ForgetGroup(this);
}

bool AudioGroup::Remove(IAudioStream* stream) {
  // With members A, B, A, removing A leaves B, A.
  auto it = std::find(_streams.begin(), _streams.end(), stream);
  if (it == _streams.end()) return false;
  _streams.erase(it);
  return true;
}

IAudioStream* AudioGroup::GetStream(StreamKey id) const {
  if (!id) return nullptr;
  return First(_streams, [&](const IAudioStream* s) { return IdIs(s, *id); });
}

IAudioStream* AudioGroup::GetStreamByClip(const SoundClip* clip) const {
  // ClipIs compares bare pointers, so a null clip could otherwise match streams that have none.
  if (!clip) return nullptr;
  return First(_streams, [&](const IAudioStream* s) { return ClipIs(s, clip); });
}

IAudioStream* AudioGroup::GetStreamByClip(StreamKey clipName) const {
  if (!clipName) return nullptr;
  return First(_streams, [&](const IAudioStream* s) { return ClipNamed(s, *clipName); });
}

std::optional<std::vector<IAudioStream*>> AudioGroup::GetStreams(StreamKey id) const {
  if (!id) return std::nullopt;
  return All(_streams, [&](const IAudioStream* s) { return IdIs(s, *id); });
}

std::optional<std::vector<IAudioStream*>> AudioGroup::GetStreamsByClip(const SoundClip* clip) const {
  if (!clip) return std::nullopt;
  return All(_streams, [&](const IAudioStream* s) { return ClipIs(s, clip); });
}

std::optional<std::vector<IAudioStream*>> AudioGroup::GetStreamsByClip(StreamKey clipName) const {
  if (!clipName) return std::nullopt;
  return All(_streams, [&](const IAudioStream* s) { return ClipNamed(s, *clipName); });
}

}  // namespace sk
