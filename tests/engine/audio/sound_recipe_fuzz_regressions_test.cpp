// Inputs the fuzzer found in sound recipes, kept as cases: a field name holding a line break (an escaped
// "\n" in the file) is quoted in the error, and the error still is one line.
#include "engine/audio/sound_recipe.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

TEST(SoundRecipeFuzzRegressions, FieldNamesWithLineBreaksGiveOneErrorLine) {
  const char* texts[] = {
      // The fuzzer's input, cut down: "sustai\n" for "sustain".
      R"({"duration": 1, "envelope": {"attack": 0.01, "sustai\n": 0.7}})",
      R"({"duration": 1, "wave\r\n": "sine"})",
      R"({"tracks": [{"duration": 1, "frequency": {"start": 440, "en\nd": 880}}]})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    SynthRecipe recipe;
    std::string error;
    EXPECT_FALSE(ParseSoundRecipe(nlohmann::json::parse(text), recipe, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find('\r'), std::string::npos) << error;
    std::string viaClip;
    EXPECT_EQ(SoundClipFromRecipe(nlohmann::json::parse(text), "sounds/odd.json", "odd", &viaClip), nullptr);
    EXPECT_EQ(viaClip.rfind("sounds/odd.json: ", 0), 0u) << viaClip;
    EXPECT_EQ(viaClip.find('\n'), std::string::npos) << viaClip;
  }
}

}  // namespace
}  // namespace sk
