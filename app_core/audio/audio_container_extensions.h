// Chainable operations on anything that holds an audio layer (a group, a stream, the global settings). Each
// returns the container it was given; given none, each warns "Container not found." and does nothing else.
#pragma once

#include "app_core/audio/audio_settings_layer.h"

#include <functional>
#include <type_traits>

namespace sk {

namespace AudioContainerExtensions {

namespace detail {
// The writable layer of the container, or null after the warning line (none given, or not a layer of ours).
AudioSettingsLayer* WritableLayer(IAudioSettingsContainer* container);
}  // namespace detail

template <class C>
  requires std::is_base_of_v<IAudioSettingsContainer, C>
C* SetVolume(C* container, float volume) {
  if (AudioSettingsLayer* layer = detail::WritableLayer(container)) layer->SetVolume(volume);
  return container;
}

template <class C>
  requires std::is_base_of_v<IAudioSettingsContainer, C>
C* SetMute(C* container, bool mute) {
  if (AudioSettingsLayer* layer = detail::WritableLayer(container)) layer->SetMute(mute);
  return container;
}

template <class C>
  requires std::is_base_of_v<IAudioSettingsContainer, C>
C* SetPause(C* container, bool pause) {
  if (AudioSettingsLayer* layer = detail::WritableLayer(container)) layer->SetPause(pause);
  return container;
}

// tweenerAction, when given, receives the started tween so the caller can add its own settings.
template <class C>
  requires std::is_base_of_v<IAudioSettingsContainer, C>
C* TweenVolume(C* container, float volume, float duration, const std::function<void(Tween&)>& tweenerAction = {}) {
  if (AudioSettingsLayer* layer = detail::WritableLayer(container)) {
    Tween tween = layer->TweenVolume(volume, duration);
    if (tweenerAction) tweenerAction(tween);
  }
  return container;
}

template <class C>
  requires std::is_base_of_v<IAudioSettingsContainer, C>
C* StopTween(C* container) {
  if (AudioSettingsLayer* layer = detail::WritableLayer(container)) layer->StopTween();
  return container;
}

}  // namespace AudioContainerExtensions

}  // namespace sk
