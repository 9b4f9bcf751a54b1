/*
 * Builds a detached stream template once, fills a pool from it and lends the pooled streams out
 * through builders. A loan ends in the completion callback that GetStreamBuilder sets on the
 * stream, which hands the stream's object back to the pool.
 */
#include "app_core/audio/audio_stream_manager.h"

#include "app_core/pools/pool.h"
#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/log.h"

#include <limits>

namespace sk {
SK_REGISTER_COMPONENT(AudioStreamManager)

IAudioStreamManager* AudioStreamManager::Instance() { return PersistentSingleton<AudioStreamManager>::Get(); }

AudioStreamManager::~AudioStreamManager() = default;

Pool* AudioStreamManager::StreamPool() const { return _audioStreamPool.Get(); }

void AudioStreamManager::OnCreate() {
  // A second manager fails the claim and leaves before it makes a template or a pool.
  if (!PersistentSingleton<AudioStreamManager>::Claim(*this)) return;

  prefab_ = SceneObject::CreateDetached("AudioStream_Prefab");
  auto* source = prefab_->AddComponent<SoundSource>();
  AudioStream::CreateFromSource(*source);
  source->SetSpatialBlend(0);
  source->SetMaxDistance(std::numeric_limits<float>::max());
  source->SetMinDistance(-std::numeric_limits<float>::max());

  Pool* pool = Pool::Create(*prefab_, kInitialStreamCount, "Pool_AudioStreams");
  // Under the manager the pool is in the persistent scene with it, and the scene's top level keeps one
  // object per manager.
  pool->GetTransform().SetParent(&GetTransform(), false);
  _audioStreamPool = pool;
}

AudioStream::Builder AudioStreamManager::GetStreamBuilder() {
  Pool* pool = _audioStreamPool.Get();
  AudioStream* stream = pool ? pool->Get<AudioStream>() : nullptr;
  if (!stream) {
    Log::Warning("AudioStreamManager: the stream pool is gone or gave no stream; nothing will play");
    return AudioStream::Builder();
  }
  AudioStream::Builder builder(stream);
  // The callback may run after the pool or the stream's object is gone, so it holds Refs instead
  // of plain pointers and looks both up when it runs; if either is null, nothing is returned.
  Ref<Pool> home(pool);
  Ref<SceneObject> object(&stream->GetObject());
  stream->SetOnComplete([home, object] {
    if (Pool* p = home.Get())
      if (SceneObject* o = object.Get()) p->Return(o);
  });
  return builder;
}

}  // namespace sk
