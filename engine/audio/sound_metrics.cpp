#include "engine/audio/sound_metrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sk {

double LevelToDb(double level) { return level <= 1e-6 ? -120.0 : 20.0 * std::log10(level); }

SoundMetrics MeasureSound(const SoundClip& clip) {
  SoundMetrics m;
  m.seconds = clip.Length();
  const size_t frames = clip.FrameCount();
  const int channels = clip.Channels();
  if (frames == 0) return m;
  // One value per frame: the channel furthest from zero, keeping its sign so steps are real jumps.
  std::vector<double> x(frames);
  const std::vector<float>& s = clip.Samples();
  for (size_t f = 0; f < frames; ++f) {
    double v = 0;
    for (int c = 0; c < channels; ++c) {
      const double sample = s[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      if (std::abs(sample) > std::abs(v)) v = sample;
    }
    x[f] = v;
  }
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  m.peakDb = LevelToDb(peak);
  if (peak <= 1e-6) return m;

  const size_t window = std::max<size_t>(1, static_cast<size_t>(clip.SampleRate() / 10));
  const size_t hop = std::max<size_t>(1, window / 4);
  double loudest = 0;
  // A clip shorter than the window is measured over the window all the same (silence after it counts),
  // so a 30 ms click does not measure as loud as a held note of the same peak.
  for (size_t start = 0; start < frames; start += hop) {
    double sum = 0;
    const size_t end = std::min(frames, start + window);
    for (size_t i = start; i < end; ++i) sum += x[i] * x[i];
    loudest = std::max(loudest, sum / static_cast<double>(window));
    if (end == frames) break;
  }
  m.loudnessDb = LevelToDb(std::sqrt(loudest));

  m.startStep = std::abs(x.front()) / peak;
  m.endStep = std::abs(x.back()) / peak;
  m.seamStep = std::abs(x.back() - x.front()) / peak;
  for (size_t i = 1; i < frames; ++i) m.largestStep = std::max(m.largestStep, std::abs(x[i] - x[i - 1]) / peak);
  return m;
}

}  // namespace sk
