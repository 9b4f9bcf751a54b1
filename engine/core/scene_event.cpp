#include "engine/core/scene_event.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace sk {

bool CallMethod(Component& target, std::string_view method, const Json& argument) {
  MethodFinder finder(method);
  target.Reflect(finder);
  if (!finder.found) {
    Log::Warning("object '{}': component '{}' has no method '{}'", target.GetObject().Path(), target.Type().name,
                 method);
    return false;
  }
  MethodArg arg;
  bool fits = true;
  switch (finder.info.argType) {
    case MethodArgType::None: break;
    case MethodArgType::Int:
      fits = argument.is_number_integer();
      if (fits) arg = argument.get<int>();
      break;
    case MethodArgType::Float:
      fits = argument.is_number();
      if (fits) arg = argument.get<float>();
      break;
    case MethodArgType::Bool:
      fits = argument.is_boolean();
      if (fits) arg = argument.get<bool>();
      break;
    case MethodArgType::Text:
      fits = argument.is_string();
      if (fits) arg = argument.get<std::string>();
      break;
  }
  if (!fits) {
    Log::Warning("object '{}': method '{}.{}' cannot take the argument {}", target.GetObject().Path(),
                 target.Type().name, method, argument.dump());
    return false;
  }
  finder.info.call(&target, arg);
  return true;
}

void SceneEvent::Invoke() {
  // A call may change this event's list (a button that rewires itself), so work on a copy.
  std::vector<PersistentCall> snapshot = calls;
  for (PersistentCall& c : snapshot)
    if (Component* t = c.target.Get()) CallMethod(*t, c.method, c.argument);
  listeners.Invoke();
}

}  // namespace sk
