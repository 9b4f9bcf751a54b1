/*
 * Checks that the pixel buffer matches its stated size, makes the target's folder and leaves the
 * encoding to stb_image_write. A step that fails fills the caller's error text and returns false
 * before the next one starts.
 */
#include "engine/render/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sk {

bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error) {
  error.clear();
  // The cast comes first, so the product is taken in size_t and not in int. A 2x2 image needs
  // exactly 16 bytes.
  if (width < 1 || height < 1 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    error = fmt::format("{}: {} bytes are not an RGBA image of {}x{}", path.string(), rgba.size(), width, height);
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    error = fmt::format("{}: cannot make its folder '{}': {}", path.string(), path.parent_path().string(), ec.message());
    return false;
  }
  errno = 0;
  if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    // The writer opens the file with fopen, which leaves the reason in errno.
    const int reason = errno;
    error = fmt::format("{}: cannot write the PNG file{}", path.string(),
                        reason ? std::string(": ") + std::strerror(reason) : std::string());
    return false;
  }
  return true;
}

}  // namespace sk
