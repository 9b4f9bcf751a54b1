/*
 * Hands out and takes back the slots behind object handles: Acquire reuses a freed slot or grows
 * the table, and Release empties the slot and moves its generation on, so that older handles stop
 * resolving. The table, free list and live count are function-local statics, built on first use,
 * so objects created during static initialisation find them ready. The three must change together,
 * which Validate cross-checks.
 */
#include "engine/core/object.h"

namespace sk {
std::vector<uint32_t>& HandleTable::FreeList() {
  static std::vector<uint32_t> f;
  return f;
}
size_t& HandleTable::Live() {
  static size_t n = 0;
  return n;
}

std::vector<HandleTable::Slot>& HandleTable::Slots() {
  static std::vector<Slot> s(1);  // slot 0 stays empty
  return s;
}

ObjectHandle HandleTable::Acquire(Object* object) {
  auto& s = Slots();
  auto& f = FreeList();
  uint32_t index;
  if (!f.empty()) {
    // The slot keeps the generation that Release gave it, so handles from its previous use do not
    // match.
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  s[index].object = object;
  ++Live();
  return {index, s[index].generation};
}

void HandleTable::Release(ObjectHandle handle) {
  auto& s = Slots();
  // A stale or repeated release stops here; otherwise one slot could enter the free list twice and
  // be given to two objects.
  if (handle.index == 0 || handle.index >= s.size() || s[handle.index].generation != handle.generation) return;
  Slot& slot = s[handle.index];
  slot.object = nullptr;
  // Generation 0 is skipped so that a default handle never matches a reused slot.
  if (++slot.generation == 0) slot.generation = 1;
  FreeList().push_back(handle.index);
  --Live();
}

size_t HandleTable::LiveCount() { return Live(); }

std::string HandleTable::Validate() {
  const auto& s = Slots();
  std::string out;
  auto fault = [&](const std::string& what) { out += "handle table: " + what + "\n"; };
  if (s.empty() || s[0].object) fault("slot 0 is not empty");
  std::vector<bool> free(s.size(), false);
  for (uint32_t index : FreeList()) {
    if (index == 0 || index >= s.size()) {
      fault("the free list names slot " + std::to_string(index) + ", outside the table");
      // Skipping the rest keeps a bad index from reaching the two arrays below.
      continue;
    }
    if (free[index]) fault("the free list names slot " + std::to_string(index) + " twice");
    free[index] = true;
    if (s[index].object) fault("slot " + std::to_string(index) + " is free and holds an object");
  }
  size_t live = 0;
  for (uint32_t i = 1; i < s.size(); ++i) {
    if (!s[i].object) {
      if (!free[i]) fault("slot " + std::to_string(i) + " is empty and not free");
      continue;
    }
    ++live;
    // Calls into the stored object, so each registered pointer must still refer to a living one.
    const ObjectHandle h = s[i].object->Handle();
    if (h.index != i || h.generation != s[i].generation)
      fault("slot " + std::to_string(i) + " holds an object whose handle names another slot or generation");
  }
  if (live != Live()) fault(std::to_string(live) + " live slots but a live count of " + std::to_string(Live()));
  return out;
}

}  // namespace sk
