// The moments of play that have a sound but no event of their own: a crab's strike and litter's splat both
// reach the outfit as the same impact, and sunscreen and a drink both start the same tan change. The objects
// that cause them raise a cue here; whoever gives them a sound listens. Raising a cue with nobody listening
// does nothing, so the rules run the same with or without sound.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace sk {

enum class SoundCue { Strike, Splat, Sunscreen, Drink };

class SoundCues final : public EngineSystem {
 public:
  explicit SoundCues(Engine&) {}

  // The cues of the engine in use.
  static SoundCues& Current() { return Engine::Current().System<SoundCues>(); }
  static void Raise(SoundCue cue) { Current().OnCue.Invoke(cue); }

  Event<SoundCue> OnCue;
};

}  // namespace sk
