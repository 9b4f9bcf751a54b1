// A control's sound: each tap on the button of its object plays the clip through a pooled stream in the
// "Default" group, first stopping the sound of the previous tap if it still plays, so one control never
// layers its sound over itself. A tap that hides the control (it closes its page) still plays.
#pragma once

#include "app_core/audio/audio_stream.h"
#include "engine/core/component.h"

namespace sk {

class AudioButton final : public Behaviour {
  SK_COMPONENT(AudioButton)
 public:
  // What a tap does; the button's click calls it while this control is enabled.
  void PlaySound();
  // The stream of the last tap while it plays; null otherwise.
  IAudioStream* ButtonStream() const { return _buttonStream.Get(); }
  void SetAudioClip(Asset<SoundClip> clip) { _audioClip = std::move(clip); }

  void Reflect(FieldVisitor& v) override { v.Field("_audioClip", _audioClip); }
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Asset<SoundClip> _audioClip;
  Ref<AudioStream> _buttonStream;
  EventToken clickToken_;
};

}  // namespace sk
