// The pool of ready-made stream objects: ten copies of a plain, non-positional stream template made at
// creation, handed out through builders and taken back when their sound completes, so playing a sound
// normally makes no object. The pool lives under the manager's own object and the template is held by the
// manager itself, so both last as long as the manager. One per run, kept across loads; made after the
// audio settings manager and the group registry.
#pragma once

#include "app_core/audio/audio_stream.h"
#include "engine/core/component.h"

#include <memory>

namespace sk {

class Pool;

class IAudioStreamManager {
 public:
  virtual ~IAudioStreamManager() = default;
  // A builder on a pooled stream whose first completion callback hands it back to the pool.
  virtual AudioStream::Builder GetStreamBuilder() = 0;
};

class AudioStreamManager final : public Behaviour, public IAudioStreamManager {
  SK_COMPONENT(AudioStreamManager)
 public:
  static constexpr int kInitialStreamCount = 10;

  // The live manager, or null.
  static IAudioStreamManager* Instance();

  AudioStream::Builder GetStreamBuilder() override;
  Pool* StreamPool() const;
  const SceneObject* StreamTemplate() const { return prefab_.get(); }

  void OnCreate() override;
  ~AudioStreamManager() override;

 private:
  Ref<Pool> _audioStreamPool;
  std::unique_ptr<SceneObject> prefab_;  // detached: a template never plays or completes by itself
};

}  // namespace sk
