// Sound recipes: the JSON form of a synthesiser recipe, its checks, and note names. A recipe that is not
// right is refused with one error line naming the file and the field; no JSON value makes the loader crash.
//
// A recipe file (assets/sounds/<name>.json):
//   {
//     "name": "pickup",              text; default: the file name without folder and ".json"
//     "sampleRate": 22050,           whole number, 8000..96000
//     "volume": 0.8,                 the clip's peak, 0..1 (the mix is scaled to reach exactly this)
//     "seed": 1,                     whole number >= 0, seeds the noise waveform
//     ...voice fields...,            a single voice, or defaults for every track below
//     "tracks": [ { ...voice fields... }, ... ]   optional, 1..16 voices mixed together
//   }
// Voice fields:
//   "wave": "sine" | "square" | "triangle" | "saw" | "noise"     default "sine"; noise is sample-and-hold
//                                                   noise that draws a new value `frequency` times a second
//   "frequency": 440 | "A4" | { "start": 440 | "A4", "end": 880 | "A5", "curve": "exponential" | "linear" }
//                Hz or a note name, optionally swept over the duration; default 440, curve exponential
//   "duration": seconds, 0 < d <= 60; needed unless "notes" is given
//   "envelope": { "attack": s, "decay": s, "sustain": 0..1, "release": s }
//                default attack 0.005, decay 0, sustain 1, release 0.02 (applied to every note)
//   "gain": 0..1, the voice's share of the mix, default 1
//   "tempo": beats per minute, 1..1000, default 120
//   "notes": [ "C4", "A#3", "Eb5", 440, "R", { "note": "G4", "beats": 0.5 }, { "rest": 2 }, ... ]
//                a sequence for a music loop: a name or Hz lasts one beat, "R" (or "-") rests one beat,
//                an object gives the beats (0 < beats <= 64); 1..4096 entries; total at most 60 s
// Inside one object, "notes" excludes "frequency" and "duration"; a track's notes override a frequency or
// duration inherited from the top level.
#pragma once

#include "engine/audio/sound_clip.h"
#include "engine/audio/synth.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sk {

// "C4" = 261.63 Hz, "A4" = 440 Hz, "A#3", "Bb2" (equal temperament, A4 = 440); octaves -1..9. False for
// anything else, leaving hz unchanged.
bool ParseNoteName(std::string_view text, double& hz);

// Checks and reads a recipe. On failure returns false and sets error to "<field>: <what is wrong>", the field
// as a path such as "tracks[1].envelope.attack".
bool ParseSoundRecipe(const nlohmann::json& json, SynthRecipe& out, std::string& error,
                      const std::string& defaultName = "sound");

// Parses and renders. Null, with the error "<file>: <field>: <what>", for a bad recipe; the error goes to
// `error` when given, else to the log.
std::shared_ptr<SoundClip> SoundClipFromRecipe(const nlohmann::json& json, const std::string& file,
                                               const std::string& defaultName = "sound", std::string* error = nullptr);
// Reads, parses and renders a recipe file; the clip's default name is the file's stem. Null with one error
// (as above) for a file that cannot be read, is not JSON (the error says where), or is not a valid recipe.
// Files are named in errors as Assets::DisplayName gives them (relative to the assets folder).
std::shared_ptr<SoundClip> LoadSoundRecipe(const std::string& path, std::string* error = nullptr);

}  // namespace sk
