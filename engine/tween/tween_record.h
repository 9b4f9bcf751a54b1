// The tween manager's record of one tween, shared by the manager and the tween makers. Not for game code.
// The fields read by every update come first, so a frame over many plain tweens touches as few cache lines as
// it can.
#pragma once

#include "engine/core/math.h"
#include "engine/tween/path.h"
#include "engine/tween/tween.h"

#include <vector>

namespace sk::detail {

enum class TweenKind : uint8_t {
  None,      // no value: delayed calls and sequence callbacks
  Float,     // get/set through callables, value in from.x / to.x
  Color,     // get/set through callables, value in from / to
  Vec3,      // a transform channel, lerped
  Punch,     // a transform channel swinging about its start: `to` is the offset
  Quat,      // a transform rotation, slerped the shortest way
  Path,      // a transform position along a sampled path
  Sequence,  // children placed on a timeline
};

enum class TweenChannel : uint8_t { LocalPosition, Position, LocalScale, LocalEuler, Euler, LocalRotation, Rotation };

inline constexpr uint8_t kFlagAlive = 1;
inline constexpr uint8_t kFlagPaused = 2;
inline constexpr uint8_t kFlagStarted = 4;
inline constexpr uint8_t kFlagUnscaled = 8;
inline constexpr uint8_t kFlagLookAt = 16;     // Quat: `to` is computed at the start from a point
inline constexpr uint8_t kFlagFacePath = 32;   // Path: turn to face along the path
inline constexpr uint8_t kFlagClosedPath = 64; // Path: Catmull-Rom returns to its start
inline constexpr uint8_t kFlagBezier = 128;    // Path: control holds Bézier segments, else waypoints

struct alignas(64) TweenRecord {
  // ---- read by every update ----
  uint32_t generation = 1;
  TweenKind kind = TweenKind::None;
  Ease ease = kDefaultEase;
  uint8_t flags = 0;
  LoopType loopType = LoopType::Restart;
  uint8_t list = 0;          // 0: in no list, 1: scaled list, 2: unscaled list
  uint8_t callbackMask = 0;  // bit per CallbackKind present
  TweenChannel channel = TweenChannel::Position;
  uint8_t axisMask = 7;      // Vec3: the axes written
  bool killPending = false;  // ended, its OnKill not yet run
  int32_t loops = 1;         // negative: endless
  float duration = 0;
  float delay = 0;
  uint32_t parent = 0;       // the sequence that drives it
  double elapsed = -1;       // local time, delay included; negative before the first update
  ObjectHandle target;       // liveness and identity
  ObjectHandle subject;      // the transform written, when there is one
  double invDuration = 0;    // 1 / duration, 0 for a duration of 0: the update multiplies instead of dividing
  Vec4 from{0.f};
  Vec4 to{0.f};
  InlineFn<void(const void*)> set;  // with the fields above, within the record's first two cache lines

  // ---- read at the start, at the end, or by sequences and paths ----
  InlineFn<void(void*)> get;
  uint32_t firstCallback = 0, lastCallback = 0;
  uint32_t firstChild = 0, lastChild = 0, nextSibling = 0, prevSibling = 0;
  double start = 0;            // place in the parent sequence
  double lastAppendStart = 0;  // sequence: where Join places
  double seqTime = -1;         // sequence: the time its children were last driven to
  int64_t seqLoop = -1;        // sequence: the loop they were driven in
  Vec4 aux{0.f};               // punch: vibrato, elasticity; look-at and path facing: up, look-ahead in w
  int32_t subdivisions = 10;
  std::vector<Vec3> control;   // path: waypoints, or Bézier segments as (control1, control2, end) triples
  SampledPath path;
};

struct CallbackNode {
  InlineFn<void()> fn;
  uint32_t next = 0;
  CallbackKind kind = CallbackKind::Update;
};

}  // namespace sk::detail
