// What the rest of the audio code may read of a playing sound: its id, loop flag, clip, group and the group
// settings it ignores. Groups store streams through this view; only the stream changes itself.
#pragma once

#include "app_core/audio/audio_settings_layer.h"
#include "engine/audio/sound_clip.h"

#include <optional>
#include <string>

namespace sk {

class IAudioGroup;

class IAudioStream : public IAudioSettingsContainer {
 public:
  // Chosen by the caller for lookups; none unless set.
  virtual const std::optional<std::string>& GetID() const = 0;
  virtual bool GetLoop() const = 0;
  virtual const Asset<SoundClip>& GetClip() const = 0;
  virtual IAudioGroup* GetGroup() const = 0;
  virtual OverrideAudioSettingsFlag GetOverrideGroupFlags() const = 0;
};

}  // namespace sk
