/*
 * Builds an animation graph from JSON, turning the names in the file into indexes into the graph's
 * lists. The order of reading matters: parameters come first because conditions look them up, then
 * the states with their clips and transitions, then the transitions from any state. Destinations
 * are held back as pending targets and resolved at the end, since a transition may lead to a state
 * declared later. The readers throw on the first problem; FromJson catches that, drops the
 * half-built graph and returns null with the message.
 */
#include "engine/anim/animation_graph.h"

#include "engine/anim/anim_json.h"
#include "engine/serial/json_utility.h"

#include <algorithm>

namespace sk {

const char* AnimParamTypeName(AnimParamType type) {
  switch (type) {
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Int: return "int";
    case AnimParamType::Float: return "float";
    case AnimParamType::Trigger: return "trigger";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// Returns the index, or -1 for an unknown name. The readers also use -1 to detect duplicates
// before adding a state.
int AnimationGraph::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimationGraph::FindParam(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

using anim_json::Reader;

AnimParam ReadParam(Reader& r, const Json& j) {
  r.ExpectObject(j, {"name", "type", "default"});
  AnimParam p;
  {
    const Json& nameJson = r.Required(j, "name");
    auto s = r.Member("name");
    p.name = r.Text(nameJson);
    if (p.name.empty()) r.Fail("the parameter name is empty");
  }
  {
    const Json& typeJson = r.Required(j, "type");
    auto s = r.Member("type");
    std::string t = r.Text(typeJson);
    if (t == "bool") p.type = AnimParamType::Bool;
    else if (t == "int") p.type = AnimParamType::Int;
    else if (t == "float") p.type = AnimParamType::Float;
    else if (t == "trigger") p.type = AnimParamType::Trigger;
    else r.Fail("unknown type '" + t + "' (one of: bool, int, float, trigger)");
  }
  if (auto it = j.find("default"); it != j.end()) {
    auto s = r.Member("default");
    // Defaults of all types are stored as a number, with true as 1 and false as 0. The parameter's
    // type decides which JSON value is accepted, so 1 is refused for a bool.
    switch (p.type) {
      case AnimParamType::Bool:
      case AnimParamType::Trigger: p.defaultValue = r.Bool(*it) ? 1 : 0; break;
      case AnimParamType::Int: p.defaultValue = r.Int(*it); break;
      case AnimParamType::Float: p.defaultValue = r.Float(*it); break;
    }
  }
  return p;
}

// Accepts an operator only if its name is known and it suits the parameter's type. Both failures
// end in the same message, which lists what the type allows: "Equals" on a float parameter is
// refused with "Greater, Less".
ConditionOp ReadOp(Reader& r, const std::string& op, const AnimParam& p) {
  struct Entry {
    const char* name;
    ConditionOp op;
  };
  static const Entry kOps[] = {{"True", ConditionOp::True},     {"False", ConditionOp::False},
                               {"Equals", ConditionOp::Equals}, {"NotEquals", ConditionOp::NotEquals},
                               {"Greater", ConditionOp::Greater}, {"Less", ConditionOp::Less},
                               {"Set", ConditionOp::Set}};
  const char* allowed = "";
  switch (p.type) {
    case AnimParamType::Bool: allowed = "True, False"; break;
    case AnimParamType::Int: allowed = "Equals, NotEquals, Greater, Less"; break;
    case AnimParamType::Float: allowed = "Greater, Less"; break;
    case AnimParamType::Trigger: allowed = "Set"; break;
  }
  for (const Entry& e : kOps)
    if (op == e.name) {
      bool fits = false;
      switch (p.type) {
        case AnimParamType::Bool: fits = e.op == ConditionOp::True || e.op == ConditionOp::False; break;
        case AnimParamType::Int:
          fits = e.op == ConditionOp::Equals || e.op == ConditionOp::NotEquals || e.op == ConditionOp::Greater ||
                 e.op == ConditionOp::Less;
          break;
        case AnimParamType::Float: fits = e.op == ConditionOp::Greater || e.op == ConditionOp::Less; break;
        case AnimParamType::Trigger: fits = e.op == ConditionOp::Set; break;
      }
      if (fits) return e.op;
      // Leaves the loop for the failure below: the name is known but does not suit the type, and
      // names in the table are unique.
      break;
    }
  r.Fail("'" + op + "' does not apply to the " + AnimParamTypeName(p.type) + " parameter '" + p.name +
         "' (one of: " + allowed + ")");
}

AnimCondition ReadCondition(Reader& r, const Json& j, const AnimationGraph& g) {
  r.ExpectObject(j, {"param", "op", "value"});
  AnimCondition c;
  std::string name;
  {
    const Json& paramJson = r.Required(j, "param");
    auto s = r.Member("param");
    name = r.Text(paramJson);
    c.param = g.FindParam(name);
    if (c.param < 0) r.Fail("unknown parameter '" + name + "'");
  }
  // The index was checked above, and the parameter list is complete before any condition is read,
  // so the reference stays valid.
  const AnimParam& p = g.parameters[c.param];
  auto opIt = j.find("op");
  // A trigger has a single operator, so it may be left out; other types must name theirs.
  if (opIt == j.end()) {
    if (p.type != AnimParamType::Trigger)
      r.Fail("missing 'op' for the " + std::string(AnimParamTypeName(p.type)) + " parameter '" + name + "'");
    c.op = ConditionOp::Set;
  } else {
    auto s = r.Member("op");
    c.op = ReadOp(r, r.Text(*opIt), p);
  }
  bool needsValue = p.type == AnimParamType::Int || p.type == AnimParamType::Float;
  auto valueIt = j.find("value");
  if (needsValue) {
    if (valueIt == j.end()) r.Fail("missing 'value' for the condition on '" + name + "'");
    auto s = r.Member("value");
    // Both types are stored as double, but an int parameter still insists on a whole number: 2.5
    // is refused there and accepted for a float.
    c.value = p.type == AnimParamType::Int ? static_cast<double>(r.Int(*valueIt)) : r.Float(*valueIt);
  } else if (valueIt != j.end()) {
    auto s = r.Member("value");
    // A stray value is an error, not ignored, because the author of the file probably expected it
    // to count.
    r.Fail("a " + std::string(AnimParamTypeName(p.type)) + " condition takes no value");
  }
  return c;
}

// Destinations are resolved once every state is known.
struct PendingTarget {
  // Points into a transition list of the graph, so that list must not grow or move until the
  // target is resolved.
  AnimTransition* transition;
  std::string to;
  // The path for messages, kept as text because the reader's scopes have closed by the time the
  // name is looked up.
  std::string where;
};

// Reads everything but the destination's index; the name goes out through `to` for later. The two
// lists of members differ: only a state's transition may have an exit time, and only one from any
// state may lead to itself.
AnimTransition ReadTransition(Reader& r, const Json& j, const AnimationGraph& g, bool fromAny,
                              std::string& to) {
  if (fromAny) r.ExpectObject(j, {"to", "conditions", "duration", "offset", "canInterrupt", "canTransitionToSelf"});
  else r.ExpectObject(j, {"to", "conditions", "exitTime", "duration", "offset", "canInterrupt"});
  AnimTransition t;
  {
    const Json& toJson = r.Required(j, "to");
    auto s = r.Member("to");
    to = r.Text(toJson);
  }
  if (auto it = j.find("conditions"); it != j.end()) {
    auto s = r.Member("conditions");
    r.ExpectArray(*it);
    for (size_t i = 0; i < it->size(); ++i) {
      auto is = r.Index(i);
      t.conditions.push_back(ReadCondition(r, (*it)[i], g));
    }
  }
  if (auto it = j.find("exitTime"); it != j.end()) {
    auto s = r.Member("exitTime");
    // The flag keeps an exit time of 0 apart from having none.
    t.hasExitTime = true;
    t.exitTime = r.Float(*it);
    if (t.exitTime < 0) r.Fail("the exit time cannot be negative");
  }
  t.duration = r.FloatOr(j, "duration", 0);
  // FloatOr has closed its scope by now, so the failure opens it again to name the member.
  if (t.duration < 0) {
    auto s = r.Member("duration");
    r.Fail("the duration cannot be negative");
  }
  t.offset = r.FloatOr(j, "offset", 0);
  if (t.offset < 0) {
    auto s = r.Member("offset");
    r.Fail("the offset cannot be negative");
  }
  t.canInterrupt = r.BoolOr(j, "canInterrupt", false);
  t.canTransitionToSelf = r.BoolOr(j, "canTransitionToSelf", false);
  // Nothing else could say when to leave. As exitTime is refused for transitions from any state,
  // those always need a condition.
  if (t.conditions.empty() && !t.hasExitTime) r.Fail("a transition needs conditions or an exit time");
  return t;
}

// The output list must be empty on entry, since the reserved room covers only the entries of this
// JSON list.
void ReadTransitions(Reader& r, const Json& list, AnimationGraph& g, std::vector<AnimTransition>& out,
                     bool fromAny, std::vector<PendingTarget>& pending) {
  r.ExpectArray(list);
  out.reserve(list.size());  // pending keeps pointers into it
  for (size_t i = 0; i < list.size(); ++i) {
    auto s = r.Index(i);
    std::string to;
    out.push_back(ReadTransition(r, list[i], g, fromAny, to));
    auto ts = r.Member("to");
    // Where() is taken while the scopes are open and gives a path such as
    // "states[1].transitions[0].to".
    pending.push_back({&out.back(), to, r.Where()});
  }
}

// Gives each distinct path one index, adding it on first use, so tracks of different states that
// move the same object share an entry.
int PathIndex(AnimationGraph& g, const std::string& path) {
  auto it = std::find(g.paths.begin(), g.paths.end(), path);
  if (it != g.paths.end()) return static_cast<int>(it - g.paths.begin());
  g.paths.push_back(path);
  return static_cast<int>(g.paths.size() - 1);
}

void ReadGraph(Reader& r, const Json& j, AnimationGraph& g, const AnimationGraph::ClipLoader& clips) {
  r.ExpectObject(j, {"parameters", "defaultState", "states", "anyState"});
  if (auto it = j.find("parameters"); it != j.end()) {
    auto s = r.Member("parameters");
    r.ExpectArray(*it);
    for (size_t i = 0; i < it->size(); ++i) {
      auto is = r.Index(i);
      AnimParam p = ReadParam(r, (*it)[i]);
      // Compared before the parameter is added, so it cannot match itself.
      if (g.FindParam(p.name) >= 0) r.Fail("the parameter '" + p.name + "' is declared twice");
      g.parameters.push_back(std::move(p));
    }
  }
  const Json& states = r.Required(j, "states");
  std::vector<PendingTarget> pending;
  {
    auto s = r.Member("states");
    r.ExpectArray(states);
    if (states.empty()) r.Fail("a graph needs at least one state");
    // With room for all states up front, adding one does not relocate earlier ones whose
    // transitions already have pending pointers.
    g.states.reserve(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
      auto is = r.Index(i);
      const Json& sj = states[i];
      r.ExpectObject(sj, {"name", "clip", "speed", "loop", "transitions"});
      AnimState st;
      {
        const Json& nameJson = r.Required(sj, "name");
        auto ns = r.Member("name");
        st.name = r.Text(nameJson);
        if (st.name.empty()) r.Fail("the state name is empty");
        if (g.FindState(st.name) >= 0) r.Fail("the state '" + st.name + "' is declared twice");
      }
      if (auto it = sj.find("clip"); it != sj.end()) {
        auto cs = r.Member("clip");
        if (it->is_string()) {
          std::string error;
          // The loader is optional. Without one, a clip given by path fails with its own message,
          // while inline clips still work.
          st.clip = clips ? clips(it->get<std::string>(), error) : nullptr;
          if (!st.clip) r.Fail(clips ? error : "clips by path cannot be loaded here");
        } else {
          // An inline clip has no file, so its name is made of the graph's name and the state's.
          // It is read with the same reader, so messages keep the full path down from the graph.
          st.clip = anim_json::ReadClip(r, *it, g.name + " (state '" + st.name + "')");
        }
      }
      st.speed = r.FloatOr(sj, "speed", 1);
      if (st.speed < 0) {
        auto ss = r.Member("speed");
        r.Fail("the speed cannot be negative");
      }
      // A state without its own setting takes the clip's, and a state without a clip does not
      // loop.
      st.loop = r.BoolOr(sj, "loop", st.clip ? st.clip->loop : false);
      if (st.clip)
        for (size_t k = 0; k < st.clip->tracks.size(); ++k) {
          const ClipTrack& t = st.clip->tracks[k];
          // One entry per track, in track order, so trackTargets[k] belongs to tracks[k]. This
          // runs before the root check below, which skips the rest for tracks with a path.
          st.trackTargets.push_back(PathIndex(g, t.path));
          if (!t.path.empty()) continue;
          // An empty path means the animated object itself. The first position track found for it
          // is kept; later ones see the index already set.
          if (t.property == TrackProperty::Position && st.rootPositionTrack < 0) st.rootPositionTrack = static_cast<int>(k);
          if (t.property == TrackProperty::Rotation && st.rootRotationTrack < 0) st.rootRotationTrack = static_cast<int>(k);
        }
      // The state goes into the graph before its transitions are read, so that the pending
      // pointers refer to the stored list and not to the local state's.
      g.states.push_back(std::move(st));
      if (auto it = sj.find("transitions"); it != sj.end()) {
        auto ts = r.Member("transitions");
        ReadTransitions(r, *it, g, g.states.back().transitions, false, pending);
      }
    }
  }
  if (auto it = j.find("anyState"); it != j.end()) {
    auto s = r.Member("anyState");
    ReadTransitions(r, *it, g, g.anyState, true, pending);
  }
  for (PendingTarget& p : pending) {
    p.transition->to = g.FindState(p.to);
    // Thrown directly with the stored path, because Fail would report the reader's present place,
    // which is the top of the file.
    if (p.transition->to < 0)
      throw FieldError((g.name.empty() ? "" : g.name + ": ") + p.where + ": unknown state '" + p.to + "'");
  }
  if (auto it = j.find("defaultState"); it != j.end()) {
    auto s = r.Member("defaultState");
    std::string name = r.Text(*it);
    // Looked up after the states are read. Without the member, the graph keeps the default state
    // it was created with.
    g.defaultState = g.FindState(name);
    if (g.defaultState < 0) r.Fail("unknown state '" + name + "'");
  }
}

}  // namespace

std::shared_ptr<AnimationGraph> AnimationGraph::FromJson(const Json& j, std::string_view file,
                                                         const ClipLoader& clips, std::string& error) {
  auto g = std::make_shared<AnimationGraph>();
  // The name is set before reading because inline clips and unknown destinations put it in their
  // texts.
  g->name = std::string(file);
  Reader r{g->name};
  try {
    ReadGraph(r, j, *g, clips);
  } catch (const FieldError& e) {
    // Names quoted from the file may hold line breaks; the error stays one line.
    error = JsonUtility::OneLine(e.what());
    return nullptr;
  }
  return g;
}

}  // namespace sk
