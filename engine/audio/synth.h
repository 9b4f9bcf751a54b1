// The synthesiser: renders a recipe (see sound_recipe.h for the JSON form) into a mono SoundClip, so the game
// ships recipes instead of sound files. Rendering is deterministic: the same recipe gives the same samples on
// every run and machine (noise comes from the recipe's own seed, never from the shared generator).
#pragma once

#include "engine/audio/sound_clip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sk {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
enum class SweepCurve { Linear, Exponential };

// Frequency over a voice's duration; a voice with notes plays each note at its own pitch instead.
struct SynthSweep {
  double startHz = 440;
  double endHz = 440;
  SweepCurve curve = SweepCurve::Exponential;
};

// Attack ramps linearly 0 -> 1, decay falls to the sustain level, release falls to 0 at the end of the note.
// When attack + decay + release exceed a note, all three shrink in proportion so the shape still fits.
struct SynthEnvelope {
  double attack = 0.005;
  double decay = 0;
  double sustain = 1;
  double release = 0.02;
};

struct SynthNote {
  double hz = 0;  // 0 for a rest
  double beats = 1;
};

struct SynthVoice {
  Waveform wave = Waveform::Sine;
  SynthSweep frequency;
  SynthEnvelope envelope;
  double duration = 0;  // seconds, when there are no notes
  double gain = 1;      // balance against the other tracks
  double tempo = 120;   // beats per minute, for notes
  std::vector<SynthNote> notes;

  // Seconds this voice lasts: its duration, or the sum of its notes.
  double Length() const;
};

struct SynthRecipe {
  std::string name;
  int sampleRate = 22050;
  double volume = 0.8;  // the peak of the rendered clip
  uint64_t seed = 1;
  std::vector<SynthVoice> tracks;  // mixed together; the clip is as long as the longest
};

// The envelope's level at t seconds into a note, and the sweep's frequency at a fraction 0..1 of it.
double EnvelopeLevel(const SynthEnvelope& envelope, double t, double noteLength);
double SweepFrequency(const SynthSweep& sweep, double fraction);

// Renders the recipe. The mix is scaled so its peak equals the recipe's volume (a silent mix stays silent).
// The recipe is assumed valid (ParseSoundRecipe checks it); out-of-range values are clamped, never trusted.
std::shared_ptr<SoundClip> RenderRecipe(const SynthRecipe& recipe);

}  // namespace sk
