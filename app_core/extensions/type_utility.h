// Component types by their simple name, as the program registered them; null for a name nobody
// registered.
#pragma once

#include "engine/serial/type_info.h"

#include <string_view>

namespace sk::TypeUtility {

inline const TypeInfo* GetTypeByName(std::string_view name) { return TypeRegistry::Find(name); }

}  // namespace sk::TypeUtility
