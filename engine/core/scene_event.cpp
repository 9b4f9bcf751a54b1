/*
 * Turns a method name and a data value into a call on a component: Reflect shows the component's
 * methods to a MethodFinder, the argument is converted to the type the found method takes, and the
 * call is made. Invoke runs its stored calls this way, then the code listeners.
 */
#include "engine/core/scene_event.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace sk {

bool CallMethod(Component& target, std::string_view method, DataView argument) {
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
    // A method that takes nothing ignores whatever argument was given.
    case MethodArgType::None: break;
    case MethodArgType::Int:
      fits = argument.IsInteger();
      if (fits) arg = static_cast<int>(argument.Int());
      break;
    case MethodArgType::Float:
      fits = argument.IsNumber();
      if (fits) arg = static_cast<float>(argument.Double());
      break;
    case MethodArgType::Bool:
      fits = argument.IsBool();
      if (fits) arg = argument.Bool();
      break;
    case MethodArgType::Text:
      fits = argument.IsString();
      if (fits) arg = argument.Text();
      break;
  }
  if (!fits) {
    Log::Warning("object '{}': method '{}.{}' cannot take the argument {}", target.GetObject().Path(),
                 target.Type().name, method, argument.Dump());
    return false;
  }
  finder.info.call(&target, arg);
  return true;
}

void SceneEvent::Invoke() {
  // A call may change this event's list (a button that rewires itself), so work on a copy.
  std::vector<PersistentCall> snapshot = calls;
  // Each target is resolved just before its call, since an earlier call may have removed it; a
  // failed call does not stop the rest.
  for (PersistentCall& c : snapshot)
    if (Component* t = c.target.Get()) CallMethod(*t, c.method, c.argument);
  listeners.Invoke();
}

}  // namespace sk
