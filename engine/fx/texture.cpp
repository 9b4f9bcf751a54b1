/*
 * Builds RGBA textures, one byte per channel, from a flat colour, a checker pattern, raw pixels or
 * a PNG, and reads and writes single pixels. Pixels lie row by row, so the one at (x, y) starts at
 * byte (y * width + x) * 4. The generators raise sizes below 1 to 1, whereas mismatched raw data
 * gives an error line and null, and a PNG failure gives null with the message left in `error` for
 * the caller. Only writes inside the image raise the revision.
 */
#include "engine/fx/texture.h"

#include "engine/core/log.h"
#include "engine/platform/input_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO  // files are read here, so every failure can name the file
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace sk {
namespace {

int AtLeastOne(int v, const char* what) {
  if (v >= 1) return v;
  Log::Warning("texture {} {} is below 1; using 1", what, v);
  return 1;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color) {
  return Checker(width, height, 1, color, color);
}

std::shared_ptr<Texture> Texture::Checker(int width, int height, int cell, Color a, Color b) {
  width = AtLeastOne(width, "width");
  height = AtLeastOne(height, "height");
  cell = AtLeastOne(cell, "checker cell");
  const Color32 ca = ToColor32(a), cb = ToColor32(b);
  std::vector<std::uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // With cell 2, the pixel (3, 0) gives 1 + 0, which is odd, so it takes b; (3, 2) gives 1 +
      // 1, which is even, so it takes a.
      const Color32 c = ((x / cell + y / cell) % 2 == 0) ? ca : cb;
      std::uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return std::shared_ptr<Texture>(new Texture(width, height, std::move(px), {}));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba, std::string name) {
  // The lower bounds come first, so a negative size never reaches the unsigned multiplication.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Error("texture '{}': {} bytes do not make a {}x{} RGBA image", name, rgba.size(), width, height);
    return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(name)));
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path, std::string& error) {
  const std::string name = Assets::DisplayName(path);
  std::string text;
  const InputFileRead read = ReadInputFile(path, text);
  if (!read.ok()) {
    error = name + ": " + (read.status == InputFileStatus::CannotOpen ? "cannot open the file" : DescribeInputFileProblem(read));
    return nullptr;
  }
  std::vector<unsigned char> bytes(text.begin(), text.end());
  // The length is tested first so that memcmp never reads past the end of a very short file.
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
    error = name + ": not a PNG file";
    return nullptr;
  }
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = name + ": file too large";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which is why the copy below counts four
  // bytes per pixel and ignores `channels`.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = name + ": cannot decode the PNG (" + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  // The decoder's buffer has its own release call, so the pixels are copied into the vector before
  // it is freed.
  std::vector<std::uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return std::shared_ptr<Texture>(new Texture(w, h, std::move(px), name));
}

Color32 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  ++revision_;
}

std::shared_ptr<Texture> AssetTraits<Texture>::Load(const std::string& fullPath, std::string& error) {
  return Texture::LoadPng(fullPath, error);
}

}  // namespace sk
