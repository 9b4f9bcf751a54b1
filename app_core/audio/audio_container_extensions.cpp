/*
 * Narrows a container's settings to the concrete layer by a checked cast, so the chainable
 * templates skip their change on null and still return the container.
 */
#include "app_core/audio/audio_container_extensions.h"

#include "engine/core/log.h"

namespace sk::AudioContainerExtensions::detail {

AudioSettingsLayer* WritableLayer(IAudioSettingsContainer* container) {
  if (!container) {
    Log::Warning("Container not found.");
    return nullptr;
  }
  auto* layer = dynamic_cast<AudioSettingsLayer*>(&container->Settings());
  if (!layer) Log::Warning("audio: the container's settings are not a writable layer; nothing is changed");
  return layer;
}

}  // namespace sk::AudioContainerExtensions::detail
