// One playing sound: drives the sound source on its object from three levels at once (its own layer, its
// group's, the global one), re-applying whenever any of them changes, and runs its completion callbacks,
// once and in order, when the source has stopped while not paused (or at Stop). Each of its three handlers
// is registered at most once per layer. A stream is reset (no group, id, clip, callbacks or overrides; own
// layer back to 1) whenever its object is deactivated, which is how pooled streams come back clean.
#pragma once

#include "app_core/audio/audio_group.h"
#include "app_core/audio/audio_settings_layer.h"
#include "app_core/audio/audio_stream_interface.h"
#include "engine/audio/sound_source.h"
#include "engine/core/component.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sk {

// An id that may be none: saved as null or as its text.
template <>
struct FieldCodec<std::optional<std::string>> {
  static DataValue Save(const std::optional<std::string>& v, SaveContext&) { return v ? DataValue(*v) : DataValue(); }
  static void Load(std::optional<std::string>& v, DataView j, LoadContext&) {
    if (j.IsNull()) v.reset();
    else if (j.IsString()) v = j.Text();
    else throw FieldError("expected a text or null, got " + j.TypeName());
  }
  static void Copy(std::optional<std::string>& d, const std::optional<std::string>& s, CopyContext&) { d = s; }
};

class AudioSettingsManager;
class AudioStream;

// The optional arguments of AudioStream::Play; a field left empty counts as not given.
struct AudioStreamPlayArgs {
  Ref<SoundSource> source;  // a live source: play on it instead of a pooled stream
  std::optional<float> volume;
  IAudioGroup* group = nullptr;
  std::optional<std::string> id;
  std::optional<bool> loop;
  std::optional<bool> mute;
  std::optional<bool> pause;
  std::optional<OverrideAudioSettingsFlag> overrideGroupFlags;
  std::function<void()> onComplete;
};

class AudioStream final : public Behaviour, public IAudioStream {
  SK_COMPONENT(AudioStream)
 public:
  using Callback = std::function<void()>;

  // Configures one stream and plays it. Dropping or disposing a builder before Play hands a pooled stream
  // back to its pool unplayed. After Play or Dispose the builder is empty: its setters warn and do nothing.
  class Builder {
   public:
    // Empty: nothing to configure (what GetBuilder answers when there is no stream to be had).
    Builder() = default;
    // A new stream on the source, not reset.
    explicit Builder(SoundSource& source);
    // Takes and resets the stream; throws std::invalid_argument for none or a stream of another kind.
    explicit Builder(IAudioStream* stream);
    ~Builder() { Dispose(); }
    Builder(Builder&& other) noexcept : _stream(other._stream) { other._stream = nullptr; }
    Builder& operator=(Builder&& other) noexcept;
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    Builder& SetClip(Asset<SoundClip> clip);
    Builder& SetGroup(IAudioGroup* group);
    Builder& SetID(std::optional<std::string> id);
    Builder& SetLoop(bool loop);
    Builder& SetVolume(float volume);
    Builder& SetMute(bool mute);
    Builder& SetPause(bool pause);
    Builder& SetOverrideGroupFlags(OverrideAudioSettingsFlag flags);
    Builder& SetOnComplete(Callback callback);
    // Joins the default group if it has none, subscribes, starts the source and applies the settings.
    IAudioStream* Play();
    void Dispose();

    // The stream being configured; null once played or given back.
    AudioStream* Stream() const;

   private:
    AudioStream* Live(const char* what) const;

    Ref<AudioStream> _stream;
  };

  // A builder on a pooled stream (AudioStreamManager). Empty, with a warning, when there is no manager.
  static Builder GetBuilder();
  // A builder on a new stream attached to the source, reset as a builder from a stream resets it.
  static Builder GetBuilder(SoundSource& source);
  // Adds another stream to the source's object, driving that source. Nothing is subscribed or played.
  static AudioStream* CreateFromSource(SoundSource& source);
  // The whole setup in one call; returns the playing stream, or null when none could be had.
  static IAudioStream* Play(Asset<SoundClip> clip);
  static IAudioStream* Play(Asset<SoundClip> clip, AudioStreamPlayArgs args);

  // ---- IAudioStream ----
  const std::optional<std::string>& GetID() const override { return _id; }
  bool GetLoop() const override;
  const Asset<SoundClip>& GetClip() const override;
  IAudioGroup* GetGroup() const override { return _group; }
  OverrideAudioSettingsFlag GetOverrideGroupFlags() const override { return _overrideGroupFlags; }
  AudioSettingsLayer& Settings() override { return _settings; }

  void SetID(std::optional<std::string> id) { _id = std::move(id); }
  void SetLoop(bool loop);
  void SetClip(Asset<SoundClip> clip);
  // Applies the settings at once.
  void SetOverrideGroupFlags(OverrideAudioSettingsFlag flags);
  SoundSource* GetSource() const { return _source.Get(); }
  // The combined pause last applied to the source.
  bool IsEffectivelyPaused() const { return _pause; }

  // Starts the source, nothing else.
  void Play();
  // Stops the source and completes at once.
  void Stop();
  void SetOnComplete(Callback callback) { _onComplete.push_back(std::move(callback)); }
  size_t CompletionCallbackCount() const { return _onComplete.size(); }

  // Combines the three levels and applies volume, mute and pause to the source.
  void ReApply();
  // Leaves the group, then joins the new one (none: no group). Does not re-apply.
  void SetGroup(IAudioGroup* group);
  void Reset();

  void Reflect(FieldVisitor& v) override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~AudioStream() override;

 private:
  friend class AudioGroup;
  // The group is going away; drop it without touching it further.
  void ForgetGroup(const AudioGroup* group);

  void Subscribe();
  void Unsubscribe();
  void RunCompletion();

  float CombinedVolume() const;
  bool CombinedMute() const;
  bool CombinedPause() const;
  void ApplyPause();
  void OnVolumeChanged(float);
  void OnMuteChanged(bool);
  void OnPauseChanged(bool);

  bool _pause = false;
  std::optional<std::string> _id;
  Ref<SoundSource> _source;
  AudioSettingsLayer _settings;
  AudioGroup* _group = nullptr;
  OverrideAudioSettingsFlag _overrideGroupFlags = OverrideAudioSettingsFlag::None;
  std::vector<Callback> _onComplete;

  bool subscribed_ = false;
  Ref<AudioSettingsManager> subscribedGlobal_;  // whose global layer the handlers are on
  uint64_t completionEpoch_ = 0;                // moves on whenever the callback list is cleared
  bool warnedNoGlobal_ = false;
};

}  // namespace sk
