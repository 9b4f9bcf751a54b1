// MD5 digest of RFC 1321, for the tamper check of stored preferences (not for anything secret). Our own
// portable code, so it builds unchanged everywhere the framework does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  Md5();
  // Feeds more bytes; the digest of several updates equals that of their concatenation.
  void Update(const void* data, std::size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Pads, finishes and returns the digest; the object then starts over, empty.
  Digest Finish();

  static Digest Of(std::string_view bytes);
  // 32 lower-case hexadecimal digits, two per byte in order.
  static std::string Hex(const Digest& digest);
  static std::string HexOf(std::string_view bytes) { return Hex(Of(bytes)); }

 private:
  void Reset();
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::uint64_t length_ = 0;  // bytes fed so far
};

}  // namespace sk
