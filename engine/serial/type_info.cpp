/*
 * Maps component type names to their descriptions in one process-wide table, filled by static
 * registrations and read by lookups.
 */
#include "engine/serial/type_info.h"

#include "engine/core/log.h"

#include <map>

namespace sk {
namespace {
// Built on first call, so registrations running during static initialisation find it ready in
// whatever order the files start.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
  static std::map<std::string, const TypeInfo*, std::less<>> t;
  return t;
}
}  // namespace

bool TypeRegistry::Add(const TypeInfo& type) {
  // The first registration keeps the name; adding the same object again returns false without an
  // error.
  auto [it, inserted] = Types().emplace(type.name, &type);
  if (!inserted && it->second != &type) Log::Error("component type '{}' is registered twice", type.name);
  return inserted;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, t] : Types()) out.push_back(t);
  return out;
}

}  // namespace sk
