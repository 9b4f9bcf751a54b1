// render-sound: renders the game's sound recipes to WAV files and prints what each measures, so a sound can
// be heard and judged (peak, loudness, clicks) without starting the game.
//
//   render-sound [--out DIR] [RECIPE...]
//
// A RECIPE is a name under assets/sounds/ ("pickup") or a path to a recipe file; with none, every shipped
// recipe. WAV files (16-bit mono) go to DIR (default: the current folder, made if missing). Exit status 0,
// or 2 for an unknown option, a folder that cannot be made, or a recipe that could not be rendered or
// written (one line names it).
#include "engine/audio/sound_metrics.h"
#include "engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::filesystem::path& path, const sk::SoundClip& clip) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const uint32_t channels = static_cast<uint32_t>(clip.Channels());
  const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
  const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * 2);
  out.write("RIFF", 4);
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * channels * 2, 4);
  PutLe(out, channels * 2, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (float s : clip.Samples()) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff, 2);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path outDir = ".";
  std::vector<std::string> recipes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out") {
      // Without this check a trailing --out would be taken for a recipe named "--out".
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
        std::cerr << "render-sound: --out: expected a folder for the WAV files\n";
        return 2;
      }
      outDir = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "usage: render-sound [--out DIR] [RECIPE...]\n";
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "render-sound: unknown option '" << arg << "' (see --help)\n";
      return 2;
    } else {
      recipes.push_back(arg);
    }
  }
  const fs::path soundsDir = fs::path(SK_SOURCE_ASSETS_DIR) / "sounds";
  if (recipes.empty()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(soundsDir, ec))
      if (entry.path().extension() == ".json") recipes.push_back(entry.path().string());
    std::sort(recipes.begin(), recipes.end());
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  std::error_code isDirError;
  if (ec || !fs::is_directory(outDir, isDirError)) {
    std::cerr << "render-sound: cannot create the folder '" << outDir.string() << "'"
              << (ec ? ": " + ec.message() : std::string(": something else is in its place")) << "\n";
    return 2;
  }
  int status = 0;
  std::printf("%-14s %7s %8s %10s %6s %6s %6s\n", "sound", "seconds", "peak dB", "loudness", "start", "end", "seam");
  for (const std::string& r : recipes) {
    fs::path path = r;
    if (path.extension() != ".json") path = soundsDir / (r + ".json");
    std::string error;
    auto clip = sk::LoadSoundRecipe(path.string(), &error);
    if (!clip) {
      std::cerr << "render-sound: " << error << "\n";
      status = 2;
      continue;
    }
    const sk::SoundMetrics m = sk::MeasureSound(*clip);
    const fs::path wav = outDir / (path.stem().string() + ".wav");
    if (!WriteWav(wav, *clip)) {
      std::cerr << "render-sound: cannot write " << wav.string() << "\n";
      status = 2;
    }
    std::printf("%-14s %7.2f %8.1f %10.1f %6.3f %6.3f %6.3f\n", path.stem().string().c_str(), m.seconds, m.peakDb,
                m.loudnessDb, m.startStep, m.endStep, m.seamStep);
  }
  return status;
}
