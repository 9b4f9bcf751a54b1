// Writes RGBA8 pixels, top row first, to a PNG file (stb_image_write). Screenshots and test artefacts use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace sk {

// False with `error` naming the file when the buffer is not width * height * 4 bytes or the file cannot be
// written. Missing parent folders are made.
bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error);

}  // namespace sk
