/*
 * Supplies event tokens and the hash behind lookups by owner and member.
 */
#include "engine/core/event.h"

namespace sk::detail {

uint64_t NextEventToken() {
  static uint64_t next = 0;
  // The first token is 1, as 0 means none.
  return ++next;
}

size_t MemberIdHash::operator()(const MemberId& m) const noexcept {
  // Zeroed, so equal keys also agree in the padding.
  uint64_t words[sizeof(MemberKey) / sizeof(uint64_t) + 1] = {};
  std::memcpy(words, m.key.data(), m.key.size());
  uint64_t h = reinterpret_cast<uintptr_t>(m.owner) * 0x9E3779B97F4A7C15ull;
  for (uint64_t w : words) h = (h ^ w ^ (h >> 32)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace sk::detail
