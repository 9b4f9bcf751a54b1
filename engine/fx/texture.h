// A 2D image in memory: width, height and RGBA8 pixels, rows from the top row down (as PNG files store
// them). Textures are shared assets loaded from PNG files (Assets::Load<Texture>("Textures/skin.png")), or
// made by code (a solid colour, a checkerboard). Every change bumps Revision(), so a renderer knows when to
// upload again. A file that cannot be read gives one error line naming it and no texture.
#pragma once

#include "engine/core/color.h"
#include "engine/serial/assets.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sk {

class Texture {
 public:
  // Sizes below 1 are raised to 1 with a warning, since readers divide by them.
  static std::shared_ptr<Texture> Solid(int width, int height, Color color);
  // Squares of `cell` pixels alternating between a and b, starting with a at the top-left.
  static std::shared_ptr<Texture> Checker(int width, int height, int cell, Color a, Color b);
  // Takes width * height * 4 bytes; a buffer of the wrong size gives null and an error line naming `name`.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name = {});
  // Null with `error` set to "<name>: ..." when the file is missing, is not a PNG, or does not decode.
  static std::shared_ptr<Texture> LoadPng(const std::string& path, std::string& error);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::span<const std::uint8_t> Pixels() const { return pixels_; }
  // Outside the image: transparent black.
  Color32 GetPixel(int x, int y) const;
  // Outside the image: ignored.
  void SetPixel(int x, int y, Color32 c);
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::uint64_t Revision() const { return revision_; }

 private:
  Texture(int w, int h, std::vector<std::uint8_t> rgba, std::string name)
      : width_(w), height_(h), pixels_(std::move(rgba)), name_(std::move(name)) {}

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::string name_;
  std::uint64_t revision_ = 1;
};

template <>
struct AssetTraits<Texture> {
  static constexpr const char* kExtension = ".png";
  static std::shared_ptr<Texture> Load(const std::string& fullPath, std::string& error);
};

}  // namespace sk
