/*
 * Renders a recipe to a mono clip. RenderRecipe sizes one mix buffer for the longest voice, has
 * RenderSpan add each sweep or sounding note into it, then scales the sum to the recipe's volume.
 * SweepFrequency and EnvelopeLevel give the pitch and level at a moment. One noise source, seeded
 * by the recipe, runs through all the tracks in order, so the same recipe renders the same noise,
 * and reordering tracks can change it.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sk {
namespace {

constexpr double kMaxSeconds = 60;

// splitmix64: tiny, seedable, the same everywhere.
struct NoiseSource {
  uint64_t state;
  double Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; scaled by 2 / 2^53 they span 0 up to but not including
    // 2, and the subtraction centres them.
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;  // [-1, 1)
  }
};

// Expects a phase in 0..1, one cycle. The triangle starts at +1, falls to -1 at 0.5 and rises
// again.
double Wave(Waveform w, double phase) {
  switch (w) {
    case Waveform::Sine: return std::sin(2 * std::numbers::pi * phase);
    case Waveform::Square: return phase < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle: return 4 * std::abs(phase - 0.5) - 1;
    case Waveform::Saw: return 2 * phase - 1;
    case Waveform::Noise: return 0;  // handled by the caller
  }
  return 0;
}

// Anything not finite becomes lo, even plus infinity.
double Clamp(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Adds one note (or the whole sweep) of a voice into the mix from sample `first`.
void RenderSpan(const SynthVoice& v, double startHz, double endHz, double length, int rate, size_t first,
                NoiseSource& noise, std::vector<double>& mix) {
  const size_t frames = static_cast<size_t>(std::llround(length * rate));
  SynthSweep sweep{startHz, endHz, v.frequency.curve};
  double phase = 0;
  // Drawn for every wave, so a sine note also advances the noise that later spans hear.
  double held = noise.Next();
  const double gain = Clamp(v.gain, 0, 1);
  for (size_t i = 0; i < frames && first + i < mix.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double hz = SweepFrequency(sweep, length > 0 ? t / length : 0);
    double sample;
    if (v.wave == Waveform::Noise) {
      // Sample-and-hold noise: a new value `hz` times a second, so noise has a pitch too.
      sample = held;
      phase += hz / rate;
      if (phase >= 1) {
        phase -= std::floor(phase);
        held = noise.Next();
      }
    } else {
      sample = Wave(v.wave, phase);
      // Phase is summed step by step rather than computed from t, so the wave stays continuous
      // while the frequency sweeps.
      phase += hz / rate;
      phase -= std::floor(phase);
    }
    mix[first + i] += sample * gain * EnvelopeLevel(v.envelope, t, length);
  }
}

}  // namespace

// Notes take precedence over duration: 4 beats at tempo 120 last 2 s.
double SynthVoice::Length() const {
  if (notes.empty()) return Clamp(duration, 0, kMaxSeconds);
  double beats = 0;
  for (const SynthNote& n : notes) beats += Clamp(n.beats, 0, 1e6);
  return Clamp(beats * 60.0 / Clamp(tempo, 1, 1e4), 0, kMaxSeconds);
}

double EnvelopeLevel(const SynthEnvelope& e, double t, double length) {
  if (t < 0 || t >= length) return 0;
  double a = Clamp(e.attack, 0, kMaxSeconds), d = Clamp(e.decay, 0, kMaxSeconds), r = Clamp(e.release, 0, kMaxSeconds);
  const double s = Clamp(e.sustain, 0, 1);
  const double total = a + d + r;
  // Stages too long for the note shrink in proportion: 0.1, 0.1 and 0.2 s in a 0.2 s note become
  // 0.05, 0.05 and 0.1.
  if (total > length) {
    double k = length / total;
    a *= k, d *= k, r *= k;
  }
  // A stage of zero length is never entered, so none of these divisions is by zero.
  if (t < a) return t / a;
  if (t < a + d) return 1 - (1 - s) * (t - a) / d;
  // Attack and decay end before the release begins (the squeeze above keeps them apart), so the release
  // always falls from the sustain level.
  if (t < length - r) return s;
  return s * (length - t) / r;
}

double SweepFrequency(const SynthSweep& s, double f) {
  f = Clamp(f, 0, 1);
  const double a = Clamp(s.startHz, 0, 1e6), b = Clamp(s.endHz, 0, 1e6);
  // Equal times give equal ratios: 200 to 800 Hz is at 400 halfway, where linear is at 500. An end
  // at 0 has no ratio and falls through to linear.
  if (s.curve == SweepCurve::Exponential && a > 0 && b > 0) return a * std::pow(b / a, f);
  return a + (b - a) * f;
}

std::shared_ptr<SoundClip> RenderRecipe(const SynthRecipe& recipe) {
  const int rate = std::clamp(recipe.sampleRate, SoundClip::kMinSampleRate, SoundClip::kMaxSampleRate);
  double longest = 0;
  for (const SynthVoice& v : recipe.tracks) longest = std::max(longest, v.Length());
  std::vector<double> mix(static_cast<size_t>(std::llround(longest * rate)), 0.0);

  NoiseSource noise{recipe.seed};
  for (const SynthVoice& v : recipe.tracks) {
    if (v.notes.empty()) {
      RenderSpan(v, v.frequency.startHz, v.frequency.endHz, v.Length(), rate, 0, noise, mix);
      continue;
    }
    const double beat = 60.0 / Clamp(v.tempo, 1, 1e4);
    double at = 0;
    for (const SynthNote& n : v.notes) {
      const double length = Clamp(n.beats, 0, 1e6) * beat;
      if (at >= kMaxSeconds) break;
      // Notes start on whole samples computed from the running time, so rounding never drifts the beat.
      if (n.hz > 0) RenderSpan(v, n.hz, n.hz, length, rate, static_cast<size_t>(std::llround(at * rate)), noise, mix);
      // Rests advance the time too.
      at += length;
    }
  }

  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // The loudest sample lands on the volume, so gains matter only relative to one another: a peak
  // of 1.6 at volume 0.8 scales by 0.5. A silent mix gets 0, avoiding a division by zero.
  const double scale = peak > 0 ? Clamp(recipe.volume, 0, 1) / peak : 0;
  std::vector<float> samples(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<float>(mix[i] * scale);
  return SoundClip::Create(recipe.name, rate, 1, std::move(samples));
}

}  // namespace sk
