#include "app_core/audio/audio_button.h"

#include "app_core/audio/audio_stream_extensions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"

namespace sk {

SK_REGISTER_COMPONENT(AudioButton)

void AudioButton::OnEnable() {
  // Kept while disabled (an inactive button raises no click): a tap whose own call hides the control, as a
  // page's "resume" or a result screen's "continue" does, is heard all the same.
  if (clickToken_) return;
  auto* button = GetComponent<UiButton>();
  if (!button) {
    Log::Warning("AudioButton on '{}': no UiButton on the object; taps play nothing", GetObject().Path());
    return;
  }
  clickToken_ = button->OnClick.listeners.Subscribe(this, &AudioButton::PlaySound);
}

void AudioButton::OnDestroy() {
  if (auto* button = GetComponent<UiButton>(); button && clickToken_) button->OnClick.listeners.Unsubscribe(clickToken_);
  clickToken_ = {};
}

void AudioButton::PlaySound() {
  // Its completion callback (added below) clears _buttonStream before the new sound starts.
  if (AudioStream* previous = _buttonStream.Get()) AudioStreamExtensions::Stop(previous);
  IAudioStream* stream = AudioStream::Play(_audioClip);
  if (!stream) return;
  Ref<AudioButton> self(this);
  AudioStreamExtensions::SetOnComplete(stream, [self] {
    if (AudioButton* b = self.Get()) b->_buttonStream = nullptr;
  });
  _buttonStream = dynamic_cast<AudioStream*>(stream);
}

}  // namespace sk
