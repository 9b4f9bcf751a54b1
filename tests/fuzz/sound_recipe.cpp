// Sound recipes from any bytes: a recipe is refused with one error line "<field>: <what>" or accepted within
// the documented ranges, and an accepted recipe renders to finite samples no louder than its volume, as long
// as its longest voice. Long recipes are checked but rendered only when short enough to keep the run fast.
#include "engine/audio/sound_recipe.h"
#include "engine/audio/synth.h"
#include "engine/serial/json_utility.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {
constexpr double kRenderBudget = 200000;  // samples a fuzz input may render (over all tracks)
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json j;
  std::string error;
  if (!JsonUtility::Parse(text, "fuzz.json", j, error)) return 0;

  SynthRecipe recipe;
  error.clear();
  if (!ParseSoundRecipe(j, recipe, error, "fuzz")) {
    CheckErrorLine(error, "");
    return 0;
  }
  Check(recipe.sampleRate >= 8000 && recipe.sampleRate <= 96000, "a sample rate outside 8000..96000");
  Check(recipe.volume >= 0 && recipe.volume <= 1, "a volume outside 0..1");
  Check(!recipe.tracks.empty() && recipe.tracks.size() <= 16, "a recipe of no or more than 16 voices");
  double longest = 0, work = 0;
  for (const SynthVoice& v : recipe.tracks) {
    const double length = v.Length();
    Check(std::isfinite(length) && length > 0 && length <= 60, "a voice that lasts no time or over 60 s");
    Check(v.gain >= 0 && v.gain <= 1, "a voice gain outside 0..1");
    longest = std::max(longest, length);
    work += length * recipe.sampleRate;
  }
  if (work > kRenderBudget) return 0;

  std::shared_ptr<SoundClip> clip = RenderRecipe(recipe);
  Check(clip != nullptr, "an accepted recipe did not render");
  const double expected = std::llround(longest * recipe.sampleRate);
  Check(static_cast<double>(clip->FrameCount()) == expected, "a clip not as long as its longest voice");
  for (float s : clip->Samples()) {
    Check(std::isfinite(s), "a sample that is not finite");
    Check(std::abs(s) <= recipe.volume + 1e-6, "a sample louder than the recipe's volume");
  }

  // The whole path from JSON to clip gives the same error line or the same clip.
  std::string viaClipError;
  std::shared_ptr<SoundClip> viaClip = SoundClipFromRecipe(j, "fuzz.json", "fuzz", &viaClipError);
  Check(viaClip != nullptr && viaClip->Samples() == clip->Samples(), "rendering twice gave another clip",
        viaClipError);
  return 0;
}
