// Reading what OpenAL Soft's wave writer recorded, and finding a clip in it: the sound tests' way of hearing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sk::test {

// A mono 16-bit wave file: its samples (-1..1) and their rate, or an error.
struct Wave {
  int rate = 0;
  std::vector<float> samples;
  std::string error;
  double Seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
};

inline Wave ReadWave(const std::filesystem::path& path) {
  Wave w;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 8, 4) != "WAVE") {
    w.error = "not a wave file (" + std::to_string(bytes.size()) + " bytes)";
    return w;
  }
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      channels = u16(body + 2);
      w.rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
    } else if (id == "data") {
      if (channels != 1 || bits != 16) {
        w.error = "expected mono 16-bit samples, got " + std::to_string(channels) + " channels of " +
                  std::to_string(bits) + " bits";
        return w;
      }
      const size_t end = std::min(bytes.size(), body + size);
      for (size_t i = body; i + 1 < end; i += 2) w.samples.push_back(static_cast<int16_t>(u16(i)) / 32768.0f);
      return w;
    }
    at = body + size + (size & 1);
  }
  w.error = "no data chunk";
  return w;
}

// Where in [from, to) seconds the clip (at the wave's rate) matches the recording best, and how well: the
// normalised correlation, 1 for the clip alone at any volume, lower with other sounds mixed in.
struct ClipMatch {
  double at = -1;
  double score = 0;
};

inline ClipMatch FindClip(const Wave& wave, const std::vector<float>& clip, double from, double to) {
  constexpr size_t kStride = 4;  // every fourth sample: plenty for a tone, four times quicker
  ClipMatch best;
  if (clip.empty() || wave.samples.size() < clip.size()) return best;
  double clipEnergy = 0;
  for (size_t i = 0; i < clip.size(); i += kStride) clipEnergy += double(clip[i]) * clip[i];
  const size_t first = static_cast<size_t>(std::max(0.0, from) * wave.rate);
  const size_t last = std::min(static_cast<size_t>(std::max(0.0, to) * wave.rate), wave.samples.size() - clip.size());
  for (size_t off = first; off < last; ++off) {
    double dot = 0, energy = 0;
    for (size_t i = 0; i < clip.size(); i += kStride) {
      const double s = wave.samples[off + i];
      dot += clip[i] * s;
      energy += s * s;
    }
    const double score = energy > 0 && clipEnergy > 0 ? dot / std::sqrt(energy * clipEnergy) : 0;
    if (score > best.score) best = {double(off) / wave.rate, score};
  }
  return best;
}

// The first place after `from` where the clip matches better than `threshold`: the best match within one
// clip length of where the score first passes it. at -1 when it never does.
inline ClipMatch FirstClip(const Wave& wave, const std::vector<float>& clip, double from, double threshold) {
  const double step = 0.25;
  const double length = wave.rate > 0 ? double(clip.size()) / wave.rate : 0;
  for (double t = std::max(0.0, from); t < wave.Seconds(); t += step) {
    const ClipMatch m = FindClip(wave, clip, t, t + step);
    if (m.score > threshold) {
      // Scores rise towards the clip's true place; its best lies within one clip length.
      return FindClip(wave, clip, m.at, m.at + length);
    }
  }
  return {};
}

inline float Peak(const Wave& wave, double from, double to) {
  float peak = 0;
  const size_t first = static_cast<size_t>(std::max(0.0, from) * wave.rate);
  const size_t last = std::min(static_cast<size_t>(std::max(0.0, to) * wave.rate), wave.samples.size());
  for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(wave.samples[i]));
  return peak;
}

}  // namespace sk::test
