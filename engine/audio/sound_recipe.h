// Sound recipes: the JSON form of a synthesiser recipe, its checks, and note names. A recipe that is not
// right is refused with one error line naming the file and the field; no JSON value makes the loader crash.
//
// The recipe format is described in docs/formats.md.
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
