// An animation graph: the parameters an Animator keeps (bool, int, float, trigger), the states of layer 0
// (each playing a clip at a speed), the state it starts in, and the transitions between states, from a
// state or from any state, taken when all their conditions hold (and, for a state's transition with an
// exit time, once the state has played that far). Graphs are read-only once loaded and shared.
//
// The JSON form is described in docs/formats.md.
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/serial/json_fwd.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class AnimParamType { Bool, Int, Float, Trigger };
const char* AnimParamTypeName(AnimParamType type);

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  // The default: bools and triggers as 0 or 1, ints exactly, floats as they are.
  double defaultValue = 0;
};

enum class ConditionOp { True, False, Equals, NotEquals, Greater, Less, Set };

struct AnimCondition {
  int param = -1;  // index in AnimationGraph::parameters
  ConditionOp op = ConditionOp::True;
  double value = 0;
};

struct AnimTransition {
  int to = -1;  // state index
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;  // seconds of cross-fade
  float offset = 0;    // normalised start time of the destination
  bool canInterrupt = false;         // may start while another transition is fading
  bool canTransitionToSelf = false;  // any-state only
};

struct AnimState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state
  float speed = 1;
  bool loop = false;  // the clip's flag unless the state overrides it
  std::vector<AnimTransition> transitions;
  std::vector<int> trackTargets;  // per clip track: index in AnimationGraph::paths
  int rootPositionTrack = -1;     // the clip's position and rotation tracks on "" (root motion reads them)
  int rootRotationTrack = -1;

  float Length() const { return clip ? clip->length : 1.f; }
};

struct AnimationGraph {
  std::string name;  // the file, for messages
  std::vector<AnimParam> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> anyState;
  int defaultState = 0;
  std::vector<std::string> paths;  // every track path of every state, once

  int FindState(std::string_view name) const;
  int FindParam(std::string_view name) const;

  // Loads a clip named by path; returns null and sets the error when it cannot.
  using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& path, std::string& error)>;
  // Null and a one-line message naming the file and field when the JSON does not describe a graph.
  static std::shared_ptr<AnimationGraph> FromJson(const Json& j, std::string_view file, const ClipLoader& clips,
                                                  std::string& error);
};

}  // namespace sk
