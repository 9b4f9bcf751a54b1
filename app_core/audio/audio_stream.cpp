/*
 * Works out what one sound source should do from three settings layers and runs callbacks when the
 * sound ends. A change on a layer reaches a handler, which recombines the levels and pushes the
 * result to the source. Subscribe and Unsubscribe deal with the stream's own layer and the global
 * one, while SetGroup deals with the group's, so leaving completely takes both Unsubscribe and
 * SetGroup(nullptr). Builder::Play keeps the order that a start needs: join a group, subscribe,
 * start, apply. OnFrame then watches for the end, and Reset makes the stream ready for its next
 * use.
 */
#include "app_core/audio/audio_stream.h"

#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/audio/audio_stream_manager.h"
#include "app_core/pools/pool.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

#include <stdexcept>

namespace sk {

SK_REGISTER_COMPONENT(AudioStream)

namespace {
// GetClip returns a reference, so a stream without a source needs an empty clip that outlives the
// call.
const Asset<SoundClip>& NoClip() {
  static const Asset<SoundClip> none;
  return none;
}
}  // namespace

// ---- the stream ----

AudioStream::~AudioStream() {
  // A stream freed without its removal callbacks (a template, a never-created copy) still leaves its group.
  if (_group) _group->Remove(this);
}

// Group, callbacks and subscriptions are not carried, so a copy starts in no group and has to join
// one itself.
void AudioStream::Reflect(FieldVisitor& v) {
  v.Field("_id", _id);
  v.Field("_source", _source);
  v.Field("_settings", _settings);
  v.Field("_overrideGroupFlags", _overrideGroupFlags);
}

AudioStream* AudioStream::CreateFromSource(SoundSource& source) {
  auto* stream = source.GetObject().AddComponent<AudioStream>();
  stream->_source = &source;
  return stream;
}

bool AudioStream::GetLoop() const {
  SoundSource* s = _source.Get();
  return s && s->GetLoop();
}

const Asset<SoundClip>& AudioStream::GetClip() const {
  SoundSource* s = _source.Get();
  return s ? s->GetClip() : NoClip();
}

void AudioStream::SetLoop(bool loop) {
  if (SoundSource* s = _source.Get()) s->SetLoop(loop);
}

void AudioStream::SetClip(Asset<SoundClip> clip) {
  if (SoundSource* s = _source.Get()) s->SetClip(std::move(clip));
}

void AudioStream::SetOverrideGroupFlags(OverrideAudioSettingsFlag flags) {
  _overrideGroupFlags = flags;
  ReApply();
}

void AudioStream::Play() {
  if (SoundSource* s = _source.Get()) s->Play();
}

void AudioStream::Stop() {
  if (SoundSource* s = _source.Get()) s->Stop();
  RunCompletion();
}

// ---- combining the levels ----

float AudioStream::CombinedVolume() const {
  float volume = _settings.GetVolume();
  // No override flag covers the global factor. With own 0.5, global 0.8 and group 0.5 the result
  // is 0.2; with the Volume flag set the group drops out and it is 0.4.
  if (AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer()) volume *= global->GetVolume();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Volume))
    volume *= _group->Settings().GetVolume();
  return volume;
}

bool AudioStream::CombinedMute() const {
  bool mute = _settings.GetMute();
  if (AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer()) mute = mute || global->GetMute();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Mute))
    mute = mute || _group->Settings().GetMute();
  return mute;
}

bool AudioStream::CombinedPause() const {
  bool pause = _settings.GetPause();
  if (AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer()) pause = pause || global->GetPause();
  if (_group && !HasFlag(_overrideGroupFlags, OverrideAudioSettingsFlag::Pause))
    pause = pause || _group->Settings().GetPause();
  return pause;
}

void AudioStream::ApplyPause() {
  // Recorded even without a source, because OnFrame reads it to tell a paused sound from a
  // finished one.
  _pause = CombinedPause();
  SoundSource* s = _source.Get();
  if (!s) return;
  if (_pause) s->Pause();
  else s->UnPause();
}

void AudioStream::ReApply() {
  if (SoundSource* s = _source.Get()) {
    s->SetVolume(CombinedVolume());
    s->SetMute(CombinedMute());
  }
  ApplyPause();
}

// The argument is one layer's value only, so it is ignored and the whole product is worked out
// again.
void AudioStream::OnVolumeChanged(float) {
  if (SoundSource* s = _source.Get()) s->SetVolume(CombinedVolume());
}

void AudioStream::OnMuteChanged(bool) {
  if (SoundSource* s = _source.Get()) s->SetMute(CombinedMute());
}

void AudioStream::OnPauseChanged(bool) { ApplyPause(); }

// ---- subscriptions and membership ----

void AudioStream::Subscribe() {
  // Reset and Builder::Play both come through here; the flag keeps a second call from registering
  // the handlers twice.
  if (subscribed_) return;
  subscribed_ = true;
  _settings.OnVolumeChanged.Subscribe(this, &AudioStream::OnVolumeChanged);
  _settings.OnMute.Subscribe(this, &AudioStream::OnMuteChanged);
  _settings.OnPause.Subscribe(this, &AudioStream::OnPauseChanged);
  AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer();
  // Remembers which manager the handlers went to, so that Unsubscribe addresses that one and not
  // whichever is live by then.
  subscribedGlobal_ = static_cast<AudioSettingsManager*>(AudioSettingsManager::Instance());
  if (!global) {
    if (!warnedNoGlobal_)
      Log::Warning("AudioStream on '{}': no AudioSettingsManager; the global volume, mute and pause do not apply",
                   GetObject().Path());
    warnedNoGlobal_ = true;
    // A manager made later gets these handlers only after an Unsubscribe and a new Subscribe, as
    // in Reset.
    return;
  }
  global->OnVolumeChanged.Subscribe(this, &AudioStream::OnVolumeChanged);
  global->OnMute.Subscribe(this, &AudioStream::OnMuteChanged);
  global->OnPause.Subscribe(this, &AudioStream::OnPauseChanged);
}

void AudioStream::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  _settings.OnVolumeChanged.Unsubscribe(this, &AudioStream::OnVolumeChanged);
  _settings.OnMute.Unsubscribe(this, &AudioStream::OnMuteChanged);
  _settings.OnPause.Unsubscribe(this, &AudioStream::OnPauseChanged);
  // The global layer went with its manager, if that is gone: nothing is left to take the handlers off.
  if (AudioSettingsManager* global = subscribedGlobal_.Get()) {
    global->Settings().OnVolumeChanged.Unsubscribe(this, &AudioStream::OnVolumeChanged);
    global->Settings().OnMute.Unsubscribe(this, &AudioStream::OnMuteChanged);
    global->Settings().OnPause.Unsubscribe(this, &AudioStream::OnPauseChanged);
  }
  subscribedGlobal_.Reset();
}

void AudioStream::SetGroup(IAudioGroup* group) {
  AudioGroup* next = nullptr;
  if (group) {
    // Checked before the old group is left, so a refused group changes nothing.
    next = dynamic_cast<AudioGroup*>(group);
    if (!next) {
      Log::Error("AudioStream on '{}': the group is not an AudioGroup; the stream stays where it is",
                 GetObject().Path());
      return;
    }
  }
  if (_group) {
    AudioSettingsLayer& layer = _group->Settings();
    layer.OnVolumeChanged.Unsubscribe(this, &AudioStream::OnVolumeChanged);
    layer.OnMute.Unsubscribe(this, &AudioStream::OnMuteChanged);
    layer.OnPause.Unsubscribe(this, &AudioStream::OnPauseChanged);
    _group->Remove(this);
  }
  _group = next;
  if (_group) {
    _group->Add(this);
    AudioSettingsLayer& layer = _group->Settings();
    layer.OnVolumeChanged.Subscribe(this, &AudioStream::OnVolumeChanged);
    layer.OnMute.Subscribe(this, &AudioStream::OnMuteChanged);
    layer.OnPause.Subscribe(this, &AudioStream::OnPauseChanged);
  }
}

void AudioStream::ForgetGroup(const AudioGroup* group) {
  // The comparison keeps a group the stream has already left from clearing its present membership.
  if (_group == group) _group = nullptr;
}

void AudioStream::Reset() {
  // Handlers come off first, so the values that _settings.Reset announces do not reach the source
  // halfway through; ReApply pushes the finished state at the end.
  Unsubscribe();
  SetGroup(nullptr);
  _id.reset();
  _pause = false;
  _settings.Reset();
  // Pending callbacks are dropped without being run. The new epoch tells a RunCompletion still on
  // the stack that the list is no longer the one it copied.
  _onComplete.clear();
  ++completionEpoch_;
  if (SoundSource* s = _source.Get()) {
    s->SetLoop(false);
    s->SetClip(Asset<SoundClip>());
  }
  _overrideGroupFlags = OverrideAudioSettingsFlag::None;
  Subscribe();
  ReApply();
}

// ---- completion ----

void AudioStream::OnFrame() {
  SoundSource* s = _source.Get();
  // A missing or not yet started source counts as finished, so a stream with callbacks should be
  // configured and played within one frame.
  if (!_pause && !(s && s->IsPlaying())) RunCompletion();
}

void AudioStream::RunCompletion() {
  if (_onComplete.empty()) return;
  // With epoch 4 taken here, a callback that resets the stream makes it 5, so callbacks added for
  // the next sound stay. Without a reset it is still 4 and the whole list goes.
  uint64_t epoch = completionEpoch_;
  // Works on a copy because a callback may add to or clear _onComplete, which would upset the
  // loop. The copied callbacks still run after one of them resets the stream.
  const std::vector<Callback> callbacks = _onComplete;
  for (const Callback& callback : callbacks)
    if (callback) callback();
  // A callback that handed the stream back and started a new sound on it (the pool gives the last one
  // returned first) has left this list to the new use; only an untouched list is ours to clear.
  if (epoch == completionEpoch_) {
    _onComplete.clear();
    ++completionEpoch_;
  }
}

void AudioStream::OnDisable() {
  // On the way out there is nothing to come back clean for; leaving the layers is all that matters.
  if (GetObject().IsBeingRemoved()) {
    OnDestroy();
    return;
  }
  Reset();
}

// Can run more than once: a second call finds nothing subscribed and no group.
void AudioStream::OnDestroy() {
  Unsubscribe();
  SetGroup(nullptr);
}

// ---- building ----

AudioStream::Builder::Builder(SoundSource& source) : _stream(CreateFromSource(source)) {}

AudioStream::Builder::Builder(IAudioStream* stream) {
  auto* concrete = dynamic_cast<AudioStream*>(stream);
  if (!concrete) throw std::invalid_argument("AudioStream.Builder: the stream is none or not an AudioStream");
  _stream = concrete;
  concrete->Reset();
}

AudioStream::Builder& AudioStream::Builder::operator=(Builder&& other) noexcept {
  if (this != &other) {
    Dispose();
    _stream = other._stream;
    other._stream = nullptr;
  }
  return *this;
}

AudioStream* AudioStream::Builder::Stream() const { return _stream.Get(); }

// Names the refused call in the warning and returns null, which lets a chain of setters run on as
// no-ops.
AudioStream* AudioStream::Builder::Live(const char* what) const {
  AudioStream* s = _stream.Get();
  if (!s) Log::Warning("AudioStream.Builder: {} on a builder with no stream (played, disposed or never had one)", what);
  return s;
}

AudioStream::Builder& AudioStream::Builder::SetClip(Asset<SoundClip> clip) {
  if (AudioStream* s = Live("SetClip")) s->SetClip(std::move(clip));
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetGroup(IAudioGroup* group) {
  // A null or refused group leaves a freshly reset stream without one, and Play then looks for the
  // default group.
  if (AudioStream* s = Live("SetGroup")) s->SetGroup(group);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetID(std::optional<std::string> id) {
  if (AudioStream* s = Live("SetID")) s->SetID(std::move(id));
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetLoop(bool loop) {
  if (AudioStream* s = Live("SetLoop")) s->SetLoop(loop);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetVolume(float volume) {
  if (AudioStream* s = Live("SetVolume")) s->_settings.SetVolume(volume);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetMute(bool mute) {
  if (AudioStream* s = Live("SetMute")) s->_settings.SetMute(mute);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetPause(bool pause) {
  if (AudioStream* s = Live("SetPause")) s->_settings.SetPause(pause);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetOverrideGroupFlags(OverrideAudioSettingsFlag flags) {
  if (AudioStream* s = Live("SetOverrideGroupFlags")) s->SetOverrideGroupFlags(flags);
  return *this;
}

AudioStream::Builder& AudioStream::Builder::SetOnComplete(Callback callback) {
  if (AudioStream* s = Live("SetOnComplete")) s->SetOnComplete(std::move(callback));
  return *this;
}

IAudioStream* AudioStream::Builder::Play() {
  AudioStream* s = Live("Play");
  if (!s) return nullptr;
  if (!s->_group) {
    IAudioGroupManager* groups = AudioGroupManager::Instance();
    if (IAudioGroup* group = groups ? groups->DefaultGroup() : nullptr) s->SetGroup(group);
    else Log::Warning("AudioStream on '{}': no AudioGroupManager; the stream plays in no group", s->GetObject().Path());
  }
  s->Subscribe();
  // Group and handlers are in place by now. ReApply follows the start, so a pause at some level
  // holds the source that has just begun.
  s->Play();
  s->ReApply();
  // Lets go of the stream, or the builder's destructor would return a pooled one while it plays.
  _stream = nullptr;
  return s;
}

void AudioStream::Builder::Dispose() {
  // A stream on an object without a PoolableElement is only let go; its component stays where it
  // is.
  if (AudioStream* s = _stream.Get())
    if (auto* poolable = s->GetObject().GetComponent<PoolableElement>()) poolable->Return();
  _stream = nullptr;
}

// ---- class-wide entry points ----

AudioStream::Builder AudioStream::GetBuilder() {
  IAudioStreamManager* manager = AudioStreamManager::Instance();
  if (!manager) {
    Log::Warning("AudioStream: no AudioStreamManager; there is no pooled stream to play");
    return Builder();
  }
  return manager->GetStreamBuilder();
}

// Unlike the builder made straight from a source, this one resets the new stream (and so subscribes it).
AudioStream::Builder AudioStream::GetBuilder(SoundSource& source) { return Builder(CreateFromSource(source)); }

IAudioStream* AudioStream::Play(Asset<SoundClip> clip) { return Play(std::move(clip), AudioStreamPlayArgs{}); }

IAudioStream* AudioStream::Play(Asset<SoundClip> clip, AudioStreamPlayArgs args) {
  SoundSource* source = args.source.Get();
  Builder builder = source ? GetBuilder(*source) : GetBuilder();
  if (!builder.Stream()) return nullptr;
  builder.SetClip(std::move(clip));
  if (args.group) builder.SetGroup(args.group);
  if (args.id) builder.SetID(std::move(args.id));
  // Tests whether a value was given, not what it is: loop false or volume 0 is still applied.
  if (args.loop) builder.SetLoop(*args.loop);
  if (args.volume) builder.SetVolume(*args.volume);
  if (args.mute) builder.SetMute(*args.mute);
  if (args.pause) builder.SetPause(*args.pause);
  if (args.overrideGroupFlags) builder.SetOverrideGroupFlags(*args.overrideGroupFlags);
  if (args.onComplete) builder.SetOnComplete(std::move(args.onComplete));
  return builder.Play();
}

}  // namespace sk
