// The synthesiser: note names, clip length and rate, peak within the volume, the envelope's shape, pitch,
// sequences with rests, and determinism.
#include "engine/audio/sound_recipe.h"
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

// ParseNoteName reports success through its return value and writes the pitch only when it accepts
// the text, so each case checks both.
TEST(Synth, NoteNamesGiveEqualTemperedPitches) {
  struct Case {
    const char* text;
    double hz;  // 0: refused
  };
  // An accidental shifts the pitch a semitone and may cross the octave boundary: Cb4 is B3 at
  // 246.94 Hz and B#3 is C4 at 261.63 Hz. The letter may be lower case. A missing octave, octaves
  // 10 and -2, a second accidental, inner spaces and trailing characters are refused.
  const Case cases[] = {
      {"A4", 440.0}, {"C4", 261.63}, {"A#3", 233.08}, {"Bb3", 233.08}, {"c4", 261.63}, {"E5", 659.26},
      {"A0", 27.5},  {"C8", 4186.01}, {"C-1", 8.18},  {"Cb4", 246.94}, {"B#3", 261.63},
      {"H4", 0},     {"C", 0},        {"C10", 0},     {"#4", 0},       {"Cb", 0},      {"C#-2", 0},
      {"", 0},       {"A4x", 0},      {"A 4", 0},     {"Abb4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No pitch is negative, so -1 shows whether a refused name wrote anything.
    double hz = -1;
    bool ok = ParseNoteName(c.text, hz);
    if (c.hz == 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(hz, -1) << "a refused name leaves the output alone";
    } else {
      ASSERT_TRUE(ok);
      // The table holds pitches rounded to two decimals, so half of the last digit is the
      // tolerance.
      EXPECT_NEAR(hz, c.hz, 0.005);
    }
  }
}

// Builds a recipe with a single voice. Both ends of the sweep are 330 Hz, which makes the pitch
// constant whatever the curve; the envelope keeps its defaults unless a test replaces it.
SynthRecipe OneVoice(Waveform wave, double seconds, int rate, double volume) {
  SynthRecipe r;
  r.name = "test";
  r.sampleRate = rate;
  r.volume = volume;
  SynthVoice v;
  v.wave = wave;
  v.duration = seconds;
  v.frequency = {330, 330, SweepCurve::Exponential};
  r.tracks.push_back(v);
  return r;
}

TEST(Synth, OutputHasTheLengthRateAndPeakOfTheRecipe) {
  struct Case {
    Waveform wave;
    double seconds;
    int rate;
    double volume;
  };
  const Case cases[] = {
      {Waveform::Sine, 1.0, 22050, 0.8},    {Waveform::Square, 0.25, 44100, 0.5}, {Waveform::Triangle, 0.1, 8000, 1.0},
      {Waveform::Saw, 0.5, 22050, 0.3},     {Waveform::Noise, 0.3, 22050, 0.9},   {Waveform::Sine, 0.001, 96000, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.wave) << " " << c.seconds << " s at " << c.rate);
    auto clip = RenderRecipe(OneVoice(c.wave, c.seconds, c.rate, c.volume));
    // ASSERT stops the test here, since a null clip would be dereferenced just below.
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->SampleRate(), c.rate);
    EXPECT_EQ(clip->Channels(), 1);
    // The frame count is seconds times rate, rounded to nearest: 0.001 s at 96000 gives 96 frames,
    // 0.3 s at 22050 gives 6615.
    EXPECT_EQ(clip->FrameCount(), static_cast<size_t>(std::llround(c.seconds * c.rate)));
    EXPECT_NEAR(clip->Length(), c.seconds, 1.0 / c.rate);
    EXPECT_LE(clip->Peak(), c.volume + 1e-6);
    EXPECT_NEAR(clip->Peak(), c.volume, 1e-5) << "the mix is scaled to reach the volume";
  }
  // Volume 0 is silence, not a division by zero.
  auto silent = RenderRecipe(OneVoice(Waveform::Sine, 0.1, 22050, 0.0));
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->Peak(), 0.0f);
}

TEST(Synth, EnvelopeRampsUpDecaysSustainsAndReleases) {
  // In order: attack, decay, sustain level, release. With a 1 s note the release starts at 0.7, so
  // t = 0.85 is halfway down from 0.5, which gives 0.25. For the 0.3 s note the stages shrink to
  // 0.05, 0.1 and 0.15 s, so the peak comes at 0.05 and the sustain level at 0.15, where the
  // release begins at once.
  const SynthEnvelope e{0.1, 0.2, 0.5, 0.3};
  struct Case {
    double t, length, level;
  };
  const Case cases[] = {
      {0.0, 1.0, 0.0},  {0.025, 1.0, 0.25}, {0.05, 1.0, 0.5}, {0.1, 1.0, 1.0},  // attack ramp
      {0.2, 1.0, 0.75}, {0.3, 1.0, 0.5},                                         // decay to sustain
      {0.5, 1.0, 0.5},  {0.7, 1.0, 0.5},    {0.85, 1.0, 0.25},                   // sustain, release
      {1.0, 1.0, 0.0},  {-0.1, 1.0, 0.0},   {2.0, 1.0, 0.0},                     // outside the note
      // A note of 0.3 s squeezes attack, decay and release (0.6 s in all) to half.
      {0.025, 0.3, 0.5}, {0.05, 0.3, 1.0},  {0.15, 0.3, 0.5},  {0.225, 0.3, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "t=" << c.t << " of " << c.length);
    EXPECT_NEAR(EnvelopeLevel(e, c.t, c.length), c.level, 1e-9);
  }

  // In a rendered square wave the envelope is the sample's size: the attack is a straight ramp.
  SynthRecipe r = OneVoice(Waveform::Square, 1.0, 22050, 1.0);
  // Attack only, then full level to the end. The wave reaches 1 after the ramp, so scaling to
  // volume 1 leaves the ramp's slope as it is.
  r.tracks[0].envelope = {0.1, 0, 1, 0};
  auto clip = RenderRecipe(r);
  ASSERT_TRUE(clip);
  const auto& s = clip->Samples();
  // 0.1 s at 22050 samples a second.
  const size_t attack = 2205;
  float previous = 0;
  for (size_t i = 0; i < attack; ++i) {
    ASSERT_NEAR(std::abs(s[i]), static_cast<double>(i) / attack, 1e-4) << i;
    ASSERT_GE(std::abs(s[i]), previous) << i;
    previous = std::abs(s[i]);
  }
  EXPECT_NEAR(std::abs(s[attack + 100]), 1.0, 1e-6);
}

// Zero crossings upwards per second of a sine: its frequency.
double CountCycles(const std::vector<float>& s, size_t from, size_t to) {
  // The result is a plain count, equal to hertz only when the range spans one second. A wave that
  // starts at zero adds no crossing there, because the sample before must be negative.
  int up = 0;
  for (size_t i = from + 1; i < to; ++i) up += (s[i - 1] < 0 && s[i] >= 0);
  return up;
}

TEST(Synth, PitchFollowsTheFrequencyAndItsSweep) {
  SynthRecipe r = OneVoice(Waveform::Sine, 1.0, 22050, 1.0);
  // 441 Hz at 22050 is exactly 50 samples a cycle. The count may still miss a crossing at the
  // clip's edge, hence the tolerance of 1.
  r.tracks[0].frequency = {441, 441, SweepCurve::Linear};
  r.tracks[0].envelope = {0, 0, 1, 0};
  auto clip = RenderRecipe(r);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(CountCycles(clip->Samples(), 0, clip->FrameCount()), 441, 1);

  // The exponential sweep moves by equal ratios, so halfway is 200 * sqrt(800 / 200) = 400, while
  // the linear one gives the mean, 500.
  EXPECT_NEAR(SweepFrequency({200, 800, SweepCurve::Exponential}, 0.5), 400, 1e-9);
  EXPECT_NEAR(SweepFrequency({200, 800, SweepCurve::Linear}, 0.5), 500, 1e-9);
  EXPECT_NEAR(SweepFrequency({200, 800, SweepCurve::Linear}, 2.0), 800, 1e-9) << "clamped to the sweep";

  // A rising sweep has more cycles in its second half than in its first.
  r.tracks[0].frequency = {200, 800, SweepCurve::Exponential};
  clip = RenderRecipe(r);
  const size_t half = clip->FrameCount() / 2;
  const double first = CountCycles(clip->Samples(), 0, half), second = CountCycles(clip->Samples(), half, 2 * half);
  // About 144 cycles. This holds only if the phase is accumulated sample by sample; taking the
  // sine of the current frequency times t would give 400 * 0.5 = 200.
  EXPECT_NEAR(first, 200 / std::log(2.0) * (std::sqrt(4.0) - 1) / 2, 2);  // integral of 200 * 4^t over [0, 0.5]
  // In theory the second half has twice the cycles, about 289; 1.8 leaves room for counting whole
  // crossings.
  EXPECT_GT(second, first * 1.8);
}

TEST(Synth, NotesFollowTheTempoAndRestsAreSilent) {
  SynthRecipe r;
  r.name = "tune";
  r.volume = 0.5;
  SynthVoice v;
  v.wave = Waveform::Square;
  v.tempo = 120;  // half a second a beat
  // Each note is a frequency and a length in beats, and 0 Hz is a rest. Four beats of half a
  // second make the 2 s clip.
  v.notes = {{261.63, 1}, {0, 1}, {440, 2}};
  v.envelope = {0, 0, 1, 0};
  r.tracks.push_back(v);
  auto clip = RenderRecipe(r);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->Length(), 2.0, 1e-9);
  const auto& s = clip->Samples();
  // Half a second at 22050, the rate the recipe must default to, since none is set here.
  const size_t beat = 11025;
  float loudInRest = 0, loudInNote = 0;
  for (size_t i = beat; i < 2 * beat; ++i) loudInRest = std::max(loudInRest, std::abs(s[i]));
  for (size_t i = 2 * beat; i < 4 * beat; ++i) loudInNote = std::max(loudInNote, std::abs(s[i]));
  // The comparison is exact: a rest adds nothing to the mix, not even a faint tail of the note
  // before, whose release is 0.
  EXPECT_EQ(loudInRest, 0.0f);
  EXPECT_NEAR(loudInNote, 0.5f, 1e-6);
}

TEST(Synth, RenderingIsDeterministicAndNoiseFollowsTheSeed) {
  SynthRecipe r = OneVoice(Waveform::Noise, 0.2, 22050, 0.7);
  // For noise the frequency sets how often a new value is drawn; at the sample rate that is once a
  // sample.
  r.tracks[0].frequency = {22050, 22050, SweepCurve::Linear};
  auto a = RenderRecipe(r), b = RenderRecipe(r);
  ASSERT_TRUE(a && b);
  // Two renders of one recipe must match sample for sample, so no random state may carry over from
  // one call to the next.
  EXPECT_EQ(a->Samples(), b->Samples());
  r.seed = 2;
  auto c = RenderRecipe(r);
  EXPECT_NE(a->Samples(), c->Samples());
  // White noise (a new value every sample) changes from sample to sample.
  int changes = 0;
  for (size_t i = 1; i < a->Samples().size(); ++i) changes += a->Samples()[i] != a->Samples()[i - 1];
  // Of 4409 neighbouring pairs more than 3969 must differ; the rest allows for equal values drawn
  // by chance.
  EXPECT_GT(changes, static_cast<int>(a->Samples().size() * 9 / 10));
}

}  // namespace
}  // namespace sk
