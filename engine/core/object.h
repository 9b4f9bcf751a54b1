// Every engine object (scene objects, components, assets held as objects) has a slot in one handle table.
// A Ref<T> names a slot and a generation; once the object is removed the generation moves on and every Ref to
// it reads empty, so a destroyed object counts as absent without any dangling pointer.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace sk {

class Object;
namespace detail {
struct FaultInjection;
}

struct ObjectHandle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const ObjectHandle&) const = default;
};

// The table is process-wide: handles outlive any one engine, as tests make and drop engines freely.
class HandleTable {
 public:
  static ObjectHandle Acquire(Object* object);
  static void Release(ObjectHandle handle);
  static Object* Resolve(ObjectHandle handle) {
    auto& s = Slots();
    if (handle.index == 0 || handle.index >= s.size()) return nullptr;
    const Slot& slot = s[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  static size_t LiveCount();
  // Empty when the table is sound (slot 0 empty, the free list names empty slots once each, the live count
  // matches, every live slot's object carries that slot's handle); else what is wrong, one line per fault.
  static std::string Validate();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
  static size_t& Live();
  friend struct detail::FaultInjection;  // the checks' tests break the structure on purpose
};

class Object {
 public:
  Object() : handle_(HandleTable::Acquire(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { Release(); }

  ObjectHandle Handle() const { return handle_; }
  // False from the moment the object is removed (DestroyNow, or the end-of-frame destruction).
  bool IsAlive() const { return HandleTable::Resolve(handle_) == this; }
  // Destroy was asked for; the object is still alive until the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

 protected:
  // Ends the object's visibility through handles before its memory goes: removal and freeing are apart
  // when an object is removed in the middle of one of its own callbacks.
  void Release() {
    if (handle_.index) HandleTable::Release(handle_);
    handle_.index = 0;
  }

 private:
  friend class Engine;
  ObjectHandle handle_;
  bool destroyRequested_ = false;

 protected:
  bool removing_ = false;  // removal has begun: its callbacks are running
};

// A handle to an object or component that reads empty once the target is removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // True when the Ref was given a target at some point, alive or not.
  bool WasSet() const { return handle_.index != 0; }
  void Reset() { handle_ = {}; }
  ObjectHandle Handle() const { return handle_; }

 private:
  ObjectHandle handle_;
};

// Liveness test that also accepts raw pointers: a null or removed object is absent.
template <class T>
bool IsAlive(const Ref<T>& r) { return static_cast<bool>(r); }

}  // namespace sk
