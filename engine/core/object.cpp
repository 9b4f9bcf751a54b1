#include "engine/core/object.h"

namespace sk {
namespace {
std::vector<uint32_t>& FreeList() {
  static std::vector<uint32_t> f;
  return f;
}
size_t& Live() {
  static size_t n = 0;
  return n;
}
}  // namespace

std::vector<HandleTable::Slot>& HandleTable::Slots() {
  static std::vector<Slot> s(1);  // slot 0 stays empty
  return s;
}

ObjectHandle HandleTable::Acquire(Object* object) {
  auto& s = Slots();
  auto& f = FreeList();
  uint32_t index;
  if (!f.empty()) {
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
  if (handle.index == 0 || handle.index >= s.size() || s[handle.index].generation != handle.generation) return;
  Slot& slot = s[handle.index];
  slot.object = nullptr;
  // Generation 0 is skipped so that a default handle never matches a reused slot.
  if (++slot.generation == 0) slot.generation = 1;
  FreeList().push_back(handle.index);
  --Live();
}

size_t HandleTable::LiveCount() { return Live(); }

}  // namespace sk
