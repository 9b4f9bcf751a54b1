// Events configured in data: a list of calls, each a target component and the name of a method it
// registered in Reflect (with an optional argument), plus listeners added in code. A scene wires a button's
// click to the game controller's Continue this way. A call whose target is gone is skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/serial/reflect.h"

#include <string>
#include <vector>

namespace sk {

// A value kept as data, whatever it holds.
template <>
struct FieldCodec<DataValue> {
  static DataValue Save(const DataValue& v, SaveContext&) { return v; }
  static void Load(DataValue& v, DataView j, LoadContext&) { v = DataValue(j); }
  static void Copy(DataValue& d, const DataValue& s, CopyContext&) { d = s; }
};

// Calls the named method of the component; false (and a warning naming object, component and method) when
// it has none or the argument does not fit.
bool CallMethod(Component& target, std::string_view method, DataView argument = {});

struct PersistentCall {
  Ref<Component> target;
  std::string method;
  DataValue argument;  // null, a number, true/false or a text, as the method takes

  void Reflect(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
    v.Field("argument", argument);
  }
};

class SceneEvent {
 public:
  std::vector<PersistentCall> calls;
  Event<> listeners;

  // Data-configured calls first, in order, then the code listeners.
  void Invoke();
  EventToken AddListener(std::function<void()> fn) { return listeners.Subscribe(std::move(fn)); }
  bool RemoveListener(EventToken token) { return listeners.Unsubscribe(token); }

  void Reflect(FieldVisitor& v) { v.Field("calls", calls); }
};

}  // namespace sk
