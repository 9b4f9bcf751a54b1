// The shipped sounds measured as a mixer would: each is audible, none clips (peaks at most -1 dBFS), none
// starts or ends with a click, the effects sit within 4 dB of each other so none drowns another, and the
// music loop sits about 8 dB under them and joins its end to its start without a jump.
#include "engine/audio/sound_metrics.h"
#include "engine/audio/sound_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace sk {
namespace {

const char* const kEffects[] = {"pickup",    "equip",     "crab_hit", "litter_splat", "sunscreen", "drink",
                                "shade_in",  "shade_out", "burn",     "win",          "lose",      "button_tap"};

SoundMetrics Measure(const std::string& name) {
  std::string error;
  auto clip = LoadSoundRecipe(std::string(SK_SOURCE_ASSETS_DIR) + "/sounds/" + name + ".json", &error);
  EXPECT_TRUE(clip) << error;
  return clip ? MeasureSound(*clip) : SoundMetrics{};
}

TEST(ShippedSounds, EachIsAudibleUnclippedAndFreeOfClicksAtItsEdges) {
  std::vector<std::string> all(std::begin(kEffects), std::end(kEffects));
  all.push_back("music_loop");
  for (const std::string& name : all) {
    SCOPED_TRACE(name);
    const SoundMetrics m = Measure(name);
    EXPECT_GT(m.loudnessDb, -30.0) << "audible";
    EXPECT_LE(m.peakDb, -1.0) << "headroom left for the mix";
    // An edge sample of 2 % of the peak is inaudible; a hard start at the peak is a click.
    EXPECT_LE(m.startStep, 0.02);
    EXPECT_LE(m.endStep, 0.02);
  }
}

TEST(ShippedSounds, EffectsSitWithinFourDecibelsOfEachOtherAndTheMusicUnderThem) {
  std::map<std::string, double> loudness;
  for (const char* name : kEffects) loudness[name] = Measure(name).loudnessDb;
  const auto [quietest, loudest] = std::minmax_element(
      loudness.begin(), loudness.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(loudest->second - quietest->second, 4.0)
      << loudest->first << " at " << loudest->second << " dB against " << quietest->first << " at "
      << quietest->second << " dB";

  std::vector<double> levels;
  for (const auto& [name, db] : loudness) levels.push_back(db);
  std::sort(levels.begin(), levels.end());
  const double typical = levels[levels.size() / 2];
  const double music = Measure("music_loop").loudnessDb;
  EXPECT_GE(typical - music, 5.0) << "the music stays under the effects";
  EXPECT_LE(typical - music, 11.0) << "the music still carries";
}

TEST(ShippedSounds, TheMusicLoopJoinsWithoutAJump) {
  const SoundMetrics m = Measure("music_loop");
  EXPECT_LE(m.seamStep, 0.02) << "the end leads back into the start as quietly as it began";
}

TEST(SoundMetrics, MeasuresPeakLoudnessAndEdgesOfKnownSignals) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    double peakDb, loudnessDb, startStep, endStep, seamStep;
  };
  const int rate = 1000;  // a window of 100 samples
  std::vector<float> full(200, 0.5f);
  std::vector<float> halfWindow(50, 0.5f);
  std::vector<float> ramp;
  for (int i = 0; i <= 100; ++i) ramp.push_back(0.5f * static_cast<float>(i) / 100.f);
  const Case cases[] = {
      {"a held level reads its own RMS", full, LevelToDb(0.5), LevelToDb(0.5), 1, 1, 0},
      {"a blip shorter than the window counts the silence after it", halfWindow, LevelToDb(0.5),
       LevelToDb(0.5 * std::sqrt(0.5)), 1, 1, 0},
      {"a ramp starts silent and ends on a jump back to the start", ramp, LevelToDb(0.5), -1000, 0, 1, 1},
      {"silence is the floor", std::vector<float>(100, 0.f), -120, -120, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = SoundClip::Create("t", rate, 1, c.samples);
    ASSERT_TRUE(clip);
    const SoundMetrics m = MeasureSound(*clip);
    EXPECT_NEAR(m.peakDb, c.peakDb, 0.01);
    if (c.loudnessDb > -999) { EXPECT_NEAR(m.loudnessDb, c.loudnessDb, 0.05); }
    EXPECT_NEAR(m.startStep, c.startStep, 1e-6);
    EXPECT_NEAR(m.endStep, c.endStep, 1e-6);
    EXPECT_NEAR(m.seamStep, c.seamStep, 1e-6);
  }
}

}  // namespace
}  // namespace sk
