/*
 * Keeps three values and tells listeners about them, storing each before it is announced because
 * listeners such as AudioStream read the layer again and ignore the argument.
 */
#include "app_core/audio/audio_settings_layer.h"

#include "engine/tween/tweens.h"

namespace sk {

void AudioSettingsLayer::SetVolume(float volume) {
  StopTween();
  _volume = volume;
  OnVolumeChanged.Invoke(volume);
}

void AudioSettingsLayer::SetMute(bool mute) {
  if (mute == _mute) return;
  _mute = mute;
  OnMute.Invoke(mute);
}

void AudioSettingsLayer::SetPause(bool pause) {
  if (pause == _pause) return;
  _pause = pause;
  OnPause.Invoke(pause);
}

void AudioSettingsLayer::Reset() {
  StopTween();
  SetVolume(1);
  SetMute(false);
  SetPause(false);
}

Tween AudioSettingsLayer::TweenVolume(float endValue, float duration) {
  // Two tweens would both write _volume, so the old one goes first; a fade from 1 to 0 replaced at
  // 0.4 goes on from 0.4.
  StopTween();
  // The steps bypass SetVolume, which would stop the very tween that makes them.
  _volumeTweener = TweenFloatFromTo(nullptr, _volume, endValue, duration, [this](float value) {
    _volume = value;
    OnVolumeChanged.Invoke(value);
  });
  return _volumeTweener;
}

void AudioSettingsLayer::StopTween() {
  _volumeTweener.Kill(false);
  _volumeTweener = Tween();
}

}  // namespace sk
