// Sound recipes from JSON: every shipped recipe loads, bad ones are refused with the file and the field, and
// no JSON value crashes the loader.
#include "engine/audio/sound_recipe.h"
#include "engine/audio/sound_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/serial/assets.h"
#include "engine/serial/data_json.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

using Json = nlohmann::json;

// Ends in a slash, so a file name can be appended directly.
const std::string kFixtures = std::string(SK_TEST_FIXTURES_DIR) + "/audio/";

// An error is one line made of the file, the path to the field and the reason. Paths use dots for
// members and brackets for list positions counted from 0, as in tracks[1].duration.
TEST(SoundRecipe, BadRecipesNameTheFileAndTheField) {
  struct Case {
    const char* json;
    // Entries that stop after the colon fix which field is blamed and leave the wording of the
    // reason open.
    const char* error;  // expected after "bad.json: "
  };
  // Besides single values, the rows cover fields that exclude each other, such as "notes" with
  // "duration" or "frequency", and limits on a total: 2 beats at tempo 1 last 2 * 60 / 1 = 120 s,
  // too long although both numbers are accepted on their own.
  const Case cases[] = {
      {R"([1, 2])", "(top): a recipe is a JSON object"},
      {R"(null)", "(top): a recipe is a JSON object"},
      {R"({"wave": "sine"})", "duration: is missing"},
      {R"({"duration": -1})", "duration: "},
      {R"({"duration": 0})", "duration: must be more than 0"},
      {R"({"duration": 1000})", "duration: "},
      {R"({"duration": "long"})", "duration: expected a number, got a text"},
      {R"({"duration": 1, "wave": "organ"})", "wave: expected one of: sine, square, triangle, saw, noise"},
      {R"({"duration": 1, "frequency": "H4"})", "frequency: 'H4' is not a note name"},
      {R"({"duration": 1, "frequency": -5})", "frequency: "},
      {R"({"duration": 1, "frequency": {"end": 440}})", "frequency.start: is missing"},
      {R"({"duration": 1, "frequency": {"start": 440, "curve": "wiggly"}})", "frequency.curve: "},
      {R"({"duration": 1, "frequency": {"start": 440, "speed": 2}})", "frequency.speed: is not a known field"},
      {R"({"duration": 1, "envelope": {"attack": "x"}})", "envelope.attack: expected a number"},
      {R"({"duration": 1, "envelope": {"sustain": 2}})", "envelope.sustain: "},
      {R"({"duration": 1, "envelope": [0.1]})", "envelope: expected an object, got a list"},
      {R"({"duration": 1, "volume": 5})", "volume: "},
      {R"({"duration": 1, "sampleRate": 22050.5})", "sampleRate: expected a whole number"},
      {R"({"duration": 1, "sampleRate": 100})", "sampleRate: "},
      {R"({"duration": 1, "seed": -3})", "seed: expected a whole number >= 0"},
      {R"({"duration": 1, "name": 3})", "name: expected a non-empty text"},
      {R"({"duration": 1, "name": ""})", "name: expected a non-empty text, got an empty text"},
      {R"({"duration": 1, "colour": "red"})", "colour: is not a known field"},
      {R"({"tracks": []})", "tracks: needs 1..16 voices"},
      {R"({"tracks": {"wave": "sine"}})", "tracks: expected a list"},
      {R"({"tracks": [{"duration": 1}, {"wave": "saw"}]})", "tracks[1].duration: is missing"},
      {R"({"duration": 1, "tracks": [{"name": "x"}]})", "tracks[0].name: is not a known field"},
      {R"({"tracks": [3]})", "tracks[0]: expected an object, got a number"},
      {R"({"notes": "C4"})", "notes: expected a list of notes"},
      {R"({"notes": []})", "notes: needs 1..4096 notes"},
      {R"({"notes": ["C4", {"rest": 0}]})", "notes[1].rest: must be more than 0"},
      {R"({"notes": [{"note": "C4", "rest": 1}]})", "notes[0]: needs either"},
      {R"({"notes": [{"beats": 1}]})", "notes[0]: needs either"},
      {R"({"notes": [{"rest": 1, "beats": 2}]})", "notes[0].beats: "},
      {R"({"notes": ["C4", "Q9"]})", "notes[1]: 'Q9' is not a note name"},
      {R"({"notes": ["C4", true]})", "notes[1]: expected Hz or a note name, got true/false"},
      {R"({"notes": ["C4"], "frequency": 440})", "frequency: cannot be given with \"notes\""},
      {R"({"notes": ["C4"], "duration": 1})", "duration: cannot be given with \"notes\""},
      {R"({"tempo": 1, "notes": [{"note": "C4", "beats": 2}]})", "notes: last 120.0 s at tempo 1"},
      {R"({"tempo": 0, "notes": ["C4"]})", "tempo: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    auto clip = SoundClipFromRecipe(Json::parse(c.json), "bad.json", "x", &error);
    EXPECT_FALSE(clip);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the message must begin with the file and the field.
    EXPECT_EQ(error.rfind(std::string("bad.json: ") + c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
  // Without an error slot the same line goes to the log.
  LogCapture log;
  // This recipe also has no duration, yet the logged line is about the wave. The name argument is
  // left out here as well.
  EXPECT_FALSE(SoundClipFromRecipe(Json::parse(R"({"wave": 1})"), "logged.json"));
  EXPECT_TRUE(log.Contains("logged.json: wave: expected one of", LogLevel::Error));
}

// Puts 15 odd values into 12 fields at 3 places, 540 recipes in total. Whether a combination is
// accepted does not matter, only that the result is consistent: a clip with no error, or no clip
// with an error naming the file.
TEST(SoundRecipe, NoJsonValueCrashesTheLoader) {
  // Includes values that tend to break conversions: doubles far outside the float range, and the
  // largest unsigned 64-bit number, which does not fit a signed one. Json::array is spelled out
  // because a braced pair that starts with a text would otherwise be read as an object member.
  const Json oddities[] = {nullptr, true, "x", "", -1e308, 1e308, 0, -1, 3.5, Json::array(), Json::object(),
                           Json::array({1, Json::object()}), Json::object({{"start", Json::array()}}),
                           Json::array({"C4", nullptr}), 18446744073709551615ull};
  const char* fields[] = {"name", "sampleRate", "volume", "seed", "wave", "frequency", "duration",
                          "envelope", "gain", "tempo", "notes", "tracks"};
  int refused = 0, made = 0;
  for (const char* field : fields)
    for (const Json& odd : oddities)
      for (int where = 0; where < 3; ++where) {
        // The short duration keeps accepted clips small over the many rounds. When the field under
        // test is "duration" at the top level, the odd value replaces it.
        Json recipe = {{"duration", 0.05}};
        if (where == 0) recipe[field] = odd;
        // The inner braces hold a name and a value, which the JSON library turns into an object
        // with one member, so the voice consists of the odd field alone.
        if (where == 1) recipe["tracks"] = Json::array({Json{{field, odd}}});
        if (where == 2) recipe["envelope"] = Json{{field, odd}};
        std::string error;
        auto clip = SoundClipFromRecipe(recipe, "odd.json", "odd", &error);
        if (clip) {
          ++made;
          EXPECT_TRUE(error.empty());
        } else {
          ++refused;
          EXPECT_EQ(error.rfind("odd.json: ", 0), 0u) << error;
        }
      }
  // Both outcomes must occur. If every recipe were refused for some unrelated reason, the loop
  // above would pass without exercising the path that makes a clip.
  EXPECT_GT(refused, 0);
  EXPECT_GT(made, 0);
}

TEST(SoundRecipe, FilesAreReadWithTheirNameOrRefusedWithWhere) {
  std::string error;
  auto blip = LoadSoundRecipe(kFixtures + "blip.json", &error);
  // Stops the test on a failed load, since the lines below dereference the clip.
  ASSERT_TRUE(blip) << error;
  EXPECT_EQ(blip->Name(), "blip") << "the default name is the file's stem";
  EXPECT_EQ(blip->SampleRate(), 22050);
  // The length is a whole number of samples, and one sample at 22050 Hz is about 0.000045 s, so
  // the tolerance allows for about two.
  EXPECT_NEAR(blip->Length(), 0.1, 1e-4);
  EXPECT_NEAR(blip->Peak(), 0.5, 1e-6);

  struct Case {
    const char* file;
    const char* error;
  };
  // Three stages of loading can fail, and each says where: a syntax error gives the line, a bad
  // value gives the field path, and an unreadable file is reported as such.
  const Case cases[] = {
      {"broken.json", "line 3"},
      {"bad_field.json", "tracks[1].envelope.attack: "},
      {"missing.json", "cannot read the sound recipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The string is reused between cases, so it is emptied first: text left from the previous case
    // must not satisfy the searches below.
    error.clear();
    EXPECT_FALSE(LoadSoundRecipe(kFixtures + c.file, &error));
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Loads the recipes through the asset cache by name, without an extension, as game data refers to
// them.
TEST(SoundRecipe, EveryShippedRecipeLoadsAsAnAsset) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  // The bounds are ranges in seconds, so a sound can be retuned without touching the test as long
  // as it keeps its rough length.
  const Case cases[] = {
      {"pickup", 0.05, 0.5},    {"crab_hit", 0.1, 0.6}, {"litter_splat", 0.1, 0.6}, {"sunscreen", 0.1, 1.0},
      {"drink", 0.1, 1.0},      {"burn", 0.2, 1.5},     {"win", 0.5, 3.0},          {"lose", 0.5, 4.0},
      {"button_tap", 0.02, 0.2}, {"music_loop", 4.0, 20.0}, {"equip", 0.1, 0.8},
      {"shade_in", 0.1, 1.0},    {"shade_out", 0.1, 1.0},
  };
  const std::string root = std::string(SK_SOURCE_ASSETS_DIR) + "/sounds/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = Assets::Load<SoundClip>(root + c.name, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), c.name);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_GE(clip->Length(), c.minSeconds);
    EXPECT_LE(clip->Length(), c.maxSeconds);
    // The lower limit catches a recipe that renders to near silence, the upper one samples beyond
    // full scale.
    EXPECT_GT(clip->Peak(), 0.2f);
    EXPECT_LE(clip->Peak(), 1.0f);
    // The first clip is still held here, so an equal pointer shows that the second load returned
    // the same object instead of rendering it again.
    EXPECT_EQ(Assets::Load<SoundClip>(root + c.name).get(), clip.get()) << "loaded once and shared";
  }
  // The music loop is whole bars: 32 beats at 100 per minute, so it loops on the beat.
  auto music = Assets::Load<SoundClip>(root + "music_loop");
  ASSERT_TRUE(music);
  // 32 * 60 / 100 = 19.2 s, with a tolerance of one sample. A larger error would shift the beat a
  // little further on each repeat.
  EXPECT_NEAR(music->Length(), 32 * 60.0 / 100, 1.0 / 22050);
}

TEST(SoundRecipe, SoundSourceClipFieldLoadsTheAssetOrNamesTheFile) {
  // The assets root is shared by the whole process, so it is remembered here and put back at the
  // end. Otherwise later tests would resolve their paths against this folder.
  const std::string oldRoot = Assets::Root();
  Assets::SetRoot(SK_SOURCE_ASSETS_DIR);
  auto tree = SceneObject::CreateDetached("Speaker");
  auto* source = tree->AddComponent<SoundSource>();
  FieldLister fields;
  source->Reflect(fields);
  LoadContext ctx;
  // The values go through the same field list a scene would use, which resolves the text in "clip"
  // to a loaded asset.
  LoadFields(fields, Json{{"clip", "sounds/pickup"}, {"loop", true}, {"playOnAwake", false}}, ctx);
  ASSERT_TRUE(source->GetClip());
  EXPECT_EQ(source->GetClip()->Name(), "pickup");
  // The reference keeps the path as it was written, relative to the root. Saving depends on this:
  // it must write that text back and not the full location on disk.
  EXPECT_EQ(source->GetClip().Path(), "sounds/pickup");
  EXPECT_TRUE(source->GetLoop());
  EXPECT_FALSE(source->GetPlayOnAwake());
  SaveContext save;
  EXPECT_EQ(SaveFieldsJson(fields, save)["clip"], "sounds/pickup");

  try {
    // Only the clip is given, so the exception can come from no other field. Its message has to
    // contain the name that was asked for.
    LoadFields(fields, Json{{"clip", "sounds/no_such_sound"}}, ctx);
    ADD_FAILURE() << "a missing clip loads";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_sound"), std::string::npos) << e.what();
  }
  Assets::SetRoot(oldRoot);
}

}  // namespace
}  // namespace sk
