/*
 * Turns a JSON recipe into a SynthRecipe and then into a rendered clip. LoadSoundRecipe reads the
 * file and parses its text, SoundClipFromRecipe has it checked and rendered, and ParseSoundRecipe
 * does the checking without making any audio. The small readers throw RecipeError with the path of
 * the bad field; ParseSoundRecipe catches it and makes the one-line error. Top-level voice fields
 * are read first into a base voice. A track begins as a copy of that base and overrides the fields
 * it names, and the merged voice is checked last.
 */
#include "engine/audio/sound_recipe.h"

#include "engine/core/log.h"
#include "engine/platform/input_file.h"
#include "engine/serial/assets.h"
#include "engine/serial/json_utility.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sk {
namespace {

using Json = nlohmann::json;

// Keeps the field path apart from the message, so that the catch in ParseSoundRecipe can put them
// together as "field: what".
struct RecipeError : std::runtime_error {
  RecipeError(std::string field, const std::string& what) : std::runtime_error(what), field(std::move(field)) {}
  std::string field;
};

std::string TypeOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
    // The signed, unsigned and floating number types all land here.
    default: return "a number";
  }
}

// The message goes to the caller's string or to the log, not to both. The null result lets callers
// fail with a single return statement.
std::shared_ptr<SoundClip> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  else Log::Error("{}", message);
  return nullptr;
}

// An empty path means the top level, so "gain" stays "gain" there, while under "tracks[1]" it
// becomes "tracks[1].gain".
std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Both bounds are inclusive; Positive and Pitch build on this and refuse zero themselves.
double Number(const Json& j, const std::string& field, double lo, double hi) {
  if (!j.is_number()) throw RecipeError(field, "expected a number, got " + TypeOf(j));
  double v = j.get<double>();
  // NaN compares false with both bounds, so the range test alone would let it through.
  if (!std::isfinite(v) || v < lo || v > hi)
    throw RecipeError(field, fmt::format("{} is outside {}..{}", j.dump(), lo, hi));
  return v;
}

// A number that must be above lo (durations, beats: zero would make nothing).
double Positive(const Json& j, const std::string& field, double hi) {
  double v = Number(j, field, 0, hi);
  if (v <= 0) throw RecipeError(field, "must be more than 0, got " + j.dump());
  return v;
}

// A note name needs no upper check: the highest one accepted, B#9, is about 16744 Hz, below the
// 20000 Hz limit for numbers.
double Pitch(const Json& j, const std::string& field) {
  if (j.is_string()) {
    double hz = 0;
    if (!ParseNoteName(j.get_ref<const std::string&>(), hz))
      throw RecipeError(field, "'" + j.get<std::string>() + "' is not a note name (like C4, A#3, Eb5)");
    return hz;
  }
  // Tested before Number is called so that the message can offer note names as well as Hz.
  if (!j.is_number()) throw RecipeError(field, "expected Hz or a note name, got " + TypeOf(j));
  double hz = Number(j, field, 0, 20000);
  if (hz <= 0) throw RecipeError(field, "must be more than 0 Hz, got " + j.dump());
  return hz;
}

const Json& RequireObject(const Json& j, const std::string& field) {
  if (!j.is_object()) throw RecipeError(field, "expected an object, got " + TypeOf(j));
  return j;
}

// Makes a misspelt key an error instead of a setting that is silently ignored. The value must
// already be known to be an object, as keys are read from its iterator.
void CheckKeys(const Json& j, const std::string& path, std::initializer_list<const char*> allowed) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      std::string names;
      for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
      throw RecipeError(Join(path, it.key()), "is not a known field (one of: " + names + ")");
    }
  }
}

void ReadSweep(const Json& j, const std::string& field, SynthSweep& out) {
  if (!j.is_object()) {
    // A plain pitch is a sweep with equal ends. The curve is left as it was, since with equal ends
    // both curves give the same frequency.
    out.startHz = out.endHz = Pitch(j, field);
    return;
  }
  CheckKeys(j, field, {"start", "end", "curve"});
  if (!j.contains("start")) throw RecipeError(Join(field, "start"), "is missing");
  out.startHz = Pitch(j["start"], Join(field, "start"));
  out.endHz = j.contains("end") ? Pitch(j["end"], Join(field, "end")) : out.startHz;
  // Set again here because out may hold a curve copied from the top level; a sweep object without
  // "curve" is exponential whatever the base had.
  out.curve = SweepCurve::Exponential;
  if (j.contains("curve")) {
    const Json& c = j["curve"];
    std::string f = Join(field, "curve");
    if (c == "exponential") out.curve = SweepCurve::Exponential;
    else if (c == "linear") out.curve = SweepCurve::Linear;
    else throw RecipeError(f, "expected \"exponential\" or \"linear\", got " + c.dump());
  }
}

// Absent fields keep the values already in out, so a track that gives just "release" still has the
// attack, decay and sustain of the top level.
void ReadEnvelope(const Json& j, const std::string& field, SynthEnvelope& out) {
  RequireObject(j, field);
  CheckKeys(j, field, {"attack", "decay", "sustain", "release"});
  if (j.contains("attack")) out.attack = Number(j["attack"], Join(field, "attack"), 0, 60);
  if (j.contains("decay")) out.decay = Number(j["decay"], Join(field, "decay"), 0, 60);
  if (j.contains("sustain")) out.sustain = Number(j["sustain"], Join(field, "sustain"), 0, 1);
  if (j.contains("release")) out.release = Number(j["release"], Join(field, "release"), 0, 60);
}

void ReadNotes(const Json& j, const std::string& field, std::vector<SynthNote>& out) {
  if (!j.is_array()) throw RecipeError(field, "expected a list of notes, got " + TypeOf(j));
  if (j.empty() || j.size() > 4096) throw RecipeError(field, fmt::format("needs 1..4096 notes, got {}", j.size()));
  // The list may hold notes copied from the base voice; a track's own notes replace them rather
  // than follow them.
  out.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& n = j[i];
    std::string f = fmt::format("{}[{}]", field, i);
    SynthNote note;
    if (n == "R" || n == "-") {
      // A pitch of 0 marks a rest: RenderRecipe draws nothing for it but still moves on by its
      // beats.
      note.hz = 0;
    } else if (n.is_object()) {
      CheckKeys(n, f, {"note", "beats", "rest"});
      // Equal answers mean that both keys are there or neither is, and both cases are refused.
      if (n.contains("rest") == n.contains("note"))
        throw RecipeError(f, "needs either \"note\" (with optional \"beats\") or \"rest\" (beats)");
      if (n.contains("rest")) {
        if (n.contains("beats")) throw RecipeError(Join(f, "beats"), "a rest gives its beats as \"rest\"");
        note.beats = Positive(n["rest"], Join(f, "rest"), 64);
      } else {
        note.hz = Pitch(n["note"], Join(f, "note"));
        if (n.contains("beats")) note.beats = Positive(n["beats"], Join(f, "beats"), 64);
      }
    } else {
      note.hz = Pitch(n, f);
    }
    out.push_back(note);
  }
}

// Applies the voice fields present in j onto v (so a track starts from the top level's values).
void ReadVoice(const Json& j, const std::string& path, SynthVoice& v, bool topLevel) {
  if (topLevel)
    CheckKeys(j, path, {"name", "sampleRate", "volume", "seed", "tracks", "wave", "frequency", "duration",
                        "envelope", "gain", "tempo", "notes"});
  else
    CheckKeys(j, path, {"wave", "frequency", "duration", "envelope", "gain", "tempo", "notes"});
  // Looks at the keys of this object alone, so a track may give "notes" even when the top level
  // gives "duration". The notes then win, because a voice with notes is timed and rendered from
  // them.
  if (j.contains("notes")) {
    for (const char* clash : {"frequency", "duration"})
      if (j.contains(clash))
        throw RecipeError(Join(path, clash), "cannot be given with \"notes\" (each note has its pitch and beats)");
  }
  if (j.contains("wave")) {
    const Json& w = j["wave"];
    std::string f = Join(path, "wave");
    if (w == "sine") v.wave = Waveform::Sine;
    else if (w == "square") v.wave = Waveform::Square;
    else if (w == "triangle") v.wave = Waveform::Triangle;
    else if (w == "saw") v.wave = Waveform::Saw;
    else if (w == "noise") v.wave = Waveform::Noise;
    else throw RecipeError(f, "expected one of: sine, square, triangle, saw, noise; got " + w.dump());
  }
  if (j.contains("frequency")) {
    ReadSweep(j["frequency"], Join(path, "frequency"), v.frequency);
    // Drops notes inherited from the top level. If they stayed, the voice would still be rendered
    // from them and the track's own frequency would go unheard.
    v.notes.clear();
  }
  if (j.contains("duration")) {
    v.duration = Positive(j["duration"], Join(path, "duration"), 60);
    // Inherited notes go for the same reason: a voice with notes takes its length from their
    // beats, not from the duration.
    v.notes.clear();
  }
  if (j.contains("envelope")) ReadEnvelope(j["envelope"], Join(path, "envelope"), v.envelope);
  if (j.contains("gain")) v.gain = Number(j["gain"], Join(path, "gain"), 0, 1);
  if (j.contains("tempo")) {
    v.tempo = Number(j["tempo"], Join(path, "tempo"), 1, 1000);
  }
  if (j.contains("notes")) ReadNotes(j["notes"], Join(path, "notes"), v.notes);
}

// Must run on the merged voice, since a track may take its duration or notes from the top level.
// With "tracks" present the base is not checked itself, so it may lack both.
void CheckVoice(const SynthVoice& v, const std::string& path) {
  if (v.notes.empty()) {
    if (v.duration <= 0)
      throw RecipeError(Join(path, "duration"), "is missing (give \"duration\" in seconds, or \"notes\")");
    return;
  }
  double beats = 0;
  for (const SynthNote& n : v.notes) beats += n.beats;
  // 90 beats at tempo 60 last 90 s and are refused; at tempo 120 they last 45 s and pass.
  if (beats * 60.0 / v.tempo > 60)
    throw RecipeError(Join(path, "notes"), fmt::format("last {:.1f} s at tempo {}; at most 60 s", beats * 60.0 / v.tempo, v.tempo));
}

}  // namespace

// Works out a semitone number in which A4 is 69, then the pitch from its distance to A4. For
// "A#3": A is 9, the sharp makes 10, and (3 + 1) * 12 + 10 = 58, 11 semitones below A4, about
// 233.08 Hz. hz is written at the very end, so a refused text leaves it alone.
bool ParseNoteName(std::string_view text, double& hz) {
  // The shortest name is like "A4", the longest like "A#-1".
  if (text.size() < 2 || text.size() > 4) return false;
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = text[0];
  // Lower-case letters are accepted too. A first 'b' is the note B and a second one is a flat, so
  // "bb3" reads as B flat.
  if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return false;
  int semis = kSemitone[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#') ++semis, ++i;
  else if (text[i] == 'b') --semis, ++i;
  // Stops a name such as "A#", which has no octave, before the next character is read.
  if (i >= text.size()) return false;
  bool negative = text[i] == '-';
  if (negative) ++i;
  // Exactly one digit must be left. The length is tested first, so "A-" is refused without reading
  // past its end.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return false;
  int octave = (text[i] - '0') * (negative ? -1 : 1);
  // Refuses "-0" as well as "-2" and below.
  if (negative && octave != -1) return false;
  // An accidental may cross the octave: Cb4 gives 5 * 12 - 1 = 59, the same number as B3.
  int midi = (octave + 1) * 12 + semis;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

bool ParseSoundRecipe(const Json& json, SynthRecipe& out, std::string& error, const std::string& defaultName) {
  try {
    if (!json.is_object()) throw RecipeError("(top)", "a recipe is a JSON object, got " + TypeOf(json));
    // Filled in as a local and moved to out at the end, so a failed parse leaves out untouched.
    SynthRecipe r;
    r.name = defaultName;
    if (json.contains("name")) {
      const Json& n = json["name"];
      if (!n.is_string() || n.get_ref<const std::string&>().empty())
        throw RecipeError("name", "expected a non-empty text, got " + (n.is_string() ? "an empty text" : TypeOf(n)));
      r.name = n.get<std::string>();
    }
    if (json.contains("sampleRate")) {
      const Json& s = json["sampleRate"];
      double v = Number(s, "sampleRate", 8000, 96000);
      // 44100.0 passes as a whole number; 22050.5 does not.
      if (v != std::floor(v)) throw RecipeError("sampleRate", "expected a whole number, got " + s.dump());
      r.sampleRate = static_cast<int>(v);
    }
    if (json.contains("volume")) r.volume = Number(json["volume"], "volume", 0, 1);
    if (json.contains("seed")) {
      const Json& s = json["seed"];
      // A non-negative integer may be stored as signed when the JSON was built in code, so the
      // sign is tested by value. A seed written as 8.0 is a float and is refused.
      if (!s.is_number_integer() || (s.is_number_integer() && !s.is_number_unsigned() && s.get<long long>() < 0))
        throw RecipeError("seed", "expected a whole number >= 0, got " + s.dump());
      r.seed = s.get<uint64_t>();
    }
    SynthVoice base;
    ReadVoice(json, "", base, true);
    if (json.contains("tracks")) {
      const Json& t = json["tracks"];
      if (!t.is_array()) throw RecipeError("tracks", "expected a list of voices, got " + TypeOf(t));
      if (t.empty() || t.size() > 16) throw RecipeError("tracks", fmt::format("needs 1..16 voices, got {}", t.size()));
      for (size_t i = 0; i < t.size(); ++i) {
        std::string path = fmt::format("tracks[{}]", i);
        // Copied afresh from the base, so one track's settings do not leak into the next.
        SynthVoice v = base;
        ReadVoice(RequireObject(t[i], path), path, v, false);
        CheckVoice(v, path);
        r.tracks.push_back(std::move(v));
      }
    } else {
      // Without "tracks" the top level is itself the single voice.
      CheckVoice(base, "");
      r.tracks.push_back(std::move(base));
    }
    out = std::move(r);
    return true;
  } catch (const RecipeError& e) {
    // Field names come from the file and may hold line breaks; the error stays one line.
    error = JsonUtility::OneLine(e.field + ": " + e.what());
    return false;
  } catch (const std::exception& e) {
    // Defensive: a JSON access that slipped past the checks reports instead of crashing.
    error = JsonUtility::OneLine(std::string("(recipe): ") + e.what());
    return false;
  }
}

std::shared_ptr<SoundClip> SoundClipFromRecipe(const Json& json, const std::string& file, const std::string& defaultName,
                                               std::string* error) {
  SynthRecipe recipe;
  std::string problem;
  if (!ParseSoundRecipe(json, recipe, problem, defaultName)) return Fail(error, file + ": " + problem);
  return RenderRecipe(recipe);
}

std::shared_ptr<SoundClip> LoadSoundRecipe(const std::string& path, std::string* error) {
  const std::string name = Assets::DisplayName(path);
  std::string text;
  const InputFileRead read = ReadInputFile(path, text);
  if (read.status == InputFileStatus::CannotOpen || read.status == InputFileStatus::CannotRead)
    return Fail(error, name + ": cannot read the sound recipe");
  if (!read.ok()) return Fail(error, name + ": " + DescribeInputFileProblem(read));
  Json json;
  // The name is handed to Parse, and its message is passed on without adding the name again.
  if (std::string problem; !JsonUtility::Parse(text, name, json, problem)) return Fail(error, problem);
  // The file's stem is the default name: "sounds/pickup.json" gives "pickup" unless the recipe has
  // a "name".
  return SoundClipFromRecipe(json, name, std::filesystem::path(path).stem().string(), error);
}

}  // namespace sk
