// Component types by their simple name. A type is described once (its name, how to make one, which frame
// calls it overrides) and registered from its own .cpp with SK_REGISTER_COMPONENT, so data files can name it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class Component;

enum TypeCallbacks : uint32_t {
  kCallsOnFrame = 1u << 0,
  kCallsOnLateFrame = 1u << 1,
  kCallsOnPhysicsStep = 1u << 2,
};

struct TypeInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  uint32_t callbacks = 0;  // which per-frame calls the type overrides; others are never dispatched to it
  bool isBehaviour = false;
};

class TypeRegistry {
 public:
  static bool Add(const TypeInfo& type);
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

template <class T>
const TypeInfo& TypeOf();  // defined in component.h, where Component and Behaviour are complete

}  // namespace sk

// Inside the class body of every concrete component type.
#define SK_COMPONENT(T)                                                        \
 public:                                                                       \
  static constexpr const char* kTypeName = #T;                                 \
  const ::sk::TypeInfo& Type() const override { return ::sk::TypeOf<T>(); }    \
                                                                               \
 private:

// In the type's .cpp, at namespace scope of the type.
#define SK_REGISTER_COMPONENT(T) \
  [[maybe_unused]] static const bool sk_registered_##T = ::sk::TypeRegistry::Add(::sk::TypeOf<T>());
