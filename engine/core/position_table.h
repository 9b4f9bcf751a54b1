// A table from keys to small integer positions with no allocation per entry: open addressing, linear probing,
// deletion by shifting the following entries back (so there are no tombstones and lookups stay short). The
// events use it to find a subscription by token or by owner and member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sk::detail {

template <class Key, class Hash>
class PositionTable {
 public:
  // Empties the table, sized for about `expected` entries.
  void Reset(size_t expected = 0) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, Slot{});
    size_ = 0;
  }
  size_t Size() const { return size_; }

  uint32_t* Find(const Key& key) {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key); ; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  // The entry of the key, made with `value` when there was none; second is true when it was made.
  std::pair<uint32_t*, bool> TryEmplace(const Key& key, uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key); ; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{key, value, true};
        ++size_;
        return {&s.value, true};
      }
      if (s.key == key) return {&s.value, false};
    }
  }

  void Erase(const Key& key) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t hole = Home(key);
    for (;; hole = (hole + 1) & mask) {
      if (!slots_[hole].used) return;
      if (slots_[hole].key == key) break;
    }
    slots_[hole].used = false;
    --size_;
    // Entries after the hole that could sit in it move back, so no probe from its home crosses an empty slot.
    for (size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
      const size_t home = Home(slots_[j].key);
      if (((j - home) & mask) >= ((j - hole) & mask)) {
        slots_[hole] = slots_[j];
        slots_[j].used = false;
        hole = j;
      }
    }
  }

 private:
  struct Slot {
    Key key{};
    uint32_t value = 0;
    bool used = false;
  };

  size_t Home(const Key& key) const { return Hash{}(key) & (slots_.size() - 1); }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) TryEmplace(s.key, s.value);
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace sk::detail
