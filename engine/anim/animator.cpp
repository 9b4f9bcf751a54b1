/*
 * Moves an animator through its graph one step at a time and writes the resulting pose to
 * transforms. Advance drives a step in a fixed order: it moves the clip times, applies root
 * motion, fires the events passed, looks for a transition and then applies the pose. Bind resets
 * the playback state, either lazily through EnsureGraph or at once when a graph is set. Events and
 * activation callbacks run code that may play another state, swap the graph or destroy the
 * animator, so afterwards a Ref to the animator is tested and playCount_ is compared with its
 * earlier value.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animator_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

constexpr int kMaxLoopsPerStep = 100;
constexpr uint64_t kMissingRetrySteps = 30;

uint64_t NextSequence() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

SK_REGISTER_COMPONENT(Animator)

void Animator::Reflect(FieldVisitor& v) {
  v.Field("_graph", graphAsset_);
  v.Field("_applyRootMotion", applyRootMotion_);
  v.Field("_speed", speed_);
}

std::string Animator::Who() const { return "object '" + GetObject().Path() + "': animator"; }

// ---- graph ----

void Animator::EnsureGraph() const {
  if (graphTried_) return;
  // Set before binding, so a graph that failed to load is not tried again by every later query.
  graphTried_ = true;
  if (graphAsset_) Bind(graphAsset_.Shared());
}

// Const, and working on mutable fields, because a const query may be the first to need the graph.
// Parameter values and bindings are indexed by the graph's own lists, so they are rebuilt together
// with it; a null graph leaves the current state at -1.
void Animator::Bind(std::shared_ptr<const AnimationGraph> graph) const {
  graph_ = std::move(graph);
  values_.clear();
  bindings_.clear();
  warnedEvents_.clear();
  current_ = source_ = Playback{};
  fading_ = false;
  ++playCount_;
  if (!graph_) return;
  for (const AnimParam& p : graph_->parameters) values_.push_back(p.defaultValue);
  bindings_.resize(graph_->paths.size());
  current_.state = graph_->defaultState;
}

bool Animator::SetGraphPath(const std::string& path) {
  std::string error;
  graphAsset_ = Asset<AnimationGraph>::Load(path, &error);
  // Marks the graph as settled; otherwise the next EnsureGraph would bind the loaded asset again
  // and throw away the parameters set since.
  graphTried_ = true;
  Bind(graphAsset_.Shared());
  if (!graphAsset_) Log::Error("{} graph: {}", Who(), error);
  return graph_ != nullptr;
}

void Animator::SetGraph(std::shared_ptr<const AnimationGraph> graph) {
  graphTried_ = true;
  Bind(std::move(graph));
}

const AnimationGraph* Animator::Graph() const {
  EnsureGraph();
  return graph_.get();
}

// ---- states ----

void Animator::Play(std::string_view state, float normalizedTime) {
  EnsureGraph();
  int index = graph_ ? graph_->FindState(state) : -1;
  if (index < 0) {
    Log::Warning("{} has no state '{}'", Who(), state);
    return;
  }
  if (!(normalizedTime >= 0)) normalizedTime = 0;  // NaN too
  // Time is kept in seconds and not wrapped: 1.5 on a looping 2 s clip is stored as 3 s, half way
  // through the second pass.
  current_ = {index, static_cast<double>(normalizedTime) * graph_->states[index].Length()};
  source_ = Playback{};
  fading_ = false;
  ++playCount_;
}

std::string_view Animator::CurrentStateName() const {
  EnsureGraph();
  if (!graph_ || current_.state < 0) return {};
  return graph_->states[current_.state].name;
}

bool Animator::IsInState(std::string_view state) const {
  EnsureGraph();
  if (graph_ && graph_->FindState(state) < 0) Log::Warning("{} has no state '{}'", Who(), state);
  // With no graph the current name is empty, so without the first test asking for "" would answer
  // true.
  return !state.empty() && CurrentStateName() == state;
}

float Animator::NormalizedTime() const {
  EnsureGraph();
  if (!graph_ || current_.state < 0) return 0;
  return static_cast<float>(current_.time / graph_->states[current_.state].Length());
}

// ---- parameters ----

int Animator::Param(std::string_view name, AnimParamType type, const char* what) const {
  EnsureGraph();
  int i = graph_ ? graph_->FindParam(name) : -1;
  if (i < 0) {
    Log::Warning("{} has no parameter '{}'", Who(), name);
    return -1;
  }
  AnimParamType actual = graph_->parameters[i].type;
  if (actual != type) {
    Log::Warning("{} parameter '{}' is of type {}, not {}", Who(), name, AnimParamTypeName(actual), what);
    return -1;
  }
  return i;
}

void Animator::SetTrigger(std::string_view name) {
  if (int i = Param(name, AnimParamType::Trigger, "trigger"); i >= 0) values_[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Param(name, AnimParamType::Trigger, "trigger"); i >= 0) values_[i] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  int i = Param(name, AnimParamType::Trigger, "trigger");
  return i >= 0 && values_[i] != 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Param(name, AnimParamType::Bool, "bool"); i >= 0) values_[i] = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
  int i = Param(name, AnimParamType::Bool, "bool");
  return i >= 0 && values_[i] != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = Param(name, AnimParamType::Int, "int"); i >= 0) values_[i] = value;
}
int Animator::GetInteger(std::string_view name) const {
  int i = Param(name, AnimParamType::Int, "int");
  return i >= 0 ? static_cast<int>(values_[i]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Param(name, AnimParamType::Float, "float"); i >= 0) values_[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
  int i = Param(name, AnimParamType::Float, "float");
  return i >= 0 ? static_cast<float>(values_[i]) : 0.f;
}

// ---- lifecycle ----

void Animator::OnCreate() {
  sequence_ = NextSequence();
  EnsureGraph();
}

void Animator::OnEnable() {
  EnsureGraph();
  if (Engine* e = Engine::CurrentOrNull()) {
    manager_ = &e->System<AnimatorManager>();
    manager_->Add(*this);
  }
}

void Animator::OnDisable() {
  if (manager_) manager_->Remove(*this);
  manager_ = nullptr;
}

void Animator::OnDestroy() { OnDisable(); }

// ---- the step ----

void Animator::Advance(float dt) {
  if (!graph_ || current_.state < 0) return;
  ++steps_;
  // An event may give the animator another graph; the states and clips read below must outlive that step.
  const std::shared_ptr<const AnimationGraph> keep = graph_;
  Ref<Animator> self(this);
  const uint32_t pass = playCount_;
  // Negative factors count as 0, and so does NaN, because std::max keeps its first argument when
  // the comparison fails.
  const double step = std::max(0.0, static_cast<double>(dt)) * std::max(0.0, static_cast<double>(speed_));

  const AnimState& cur = graph_->states[current_.state];
  const double from = current_.time;
  current_.time += step * cur.speed;
  const AnimState* src = fading_ && source_.state >= 0 ? &graph_->states[source_.state] : nullptr;
  double srcFrom = 0;
  if (fading_) {
    if (src) {
      srcFrom = source_.time;
      source_.time += step * src->speed;
    }
    // The fade runs on the animator's speed but not on the state's: at speed 2 a 0.4 s fade is
    // over in 0.2 s.
    fadeElapsed_ += static_cast<float>(step);
  }

  if (applyRootMotion_) {
    Motion m = RootMotion(cur, from, current_.time);
    if (fading_) {
      float w = std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f);
      // With no source left after an interrupted fade, the motion grows from standing still.
      // Otherwise a source step of 1 and a destination step of 3 at w = 0.25 give 1 + 2 * 0.25 =
      // 1.5.
      Motion s = src ? RootMotion(*src, srcFrom, source_.time) : Motion{};
      m.position = s.position + (m.position - s.position) * w;
      m.rotation = QuatSlerp(s.rotation, m.rotation, w);
    }
    Transform& t = GetTransform();
    glm::quat facing = t.LocalRotation();
    t.SetLocalPosition(t.LocalPosition() + facing * m.position);
    t.SetLocalRotation(facing * m.rotation);
  }

  bool goOn = FireEvents(cur, from, current_.time, pass);
  if (goOn && src) goOn = FireEvents(*src, srcFrom, source_.time, pass);
  if (!self) return;  // an event destroyed it
  // If an event played another state, cur and from no longer describe current_, so the transition
  // check is left out and the new pose is written directly.
  if (goOn && pass == playCount_) {
    // A finished fade is cleared first, so that transitions without canInterrupt are considered
    // again in this same step.
    if (fading_ && fadeElapsed_ >= fadeDuration_) {
      fading_ = false;
      source_ = Playback{};
    }
    double len = cur.Length();
    CheckTransitions(from / len, current_.time / len);
  }
  ApplyPose();
}

// ---- events ----

bool Animator::FireEvents(const AnimState& state, double from, double to, uint32_t pass) {
  if (!state.clip || state.clip->events.empty() || !(to > from)) return true;
  const auto& events = state.clip->events;
  Ref<Animator> self(this);
  auto fire = [&](const ClipEvent& e) {
    FireEvent(e);
    // The Ref is tested first because playCount_ belongs to an animator the event may have
    // destroyed.
    return self && pass == playCount_;
  };
  if (!state.loop) {
    for (const ClipEvent& e : events)
      if (e.time >= from && e.time < to && !fire(e)) return false;
    return true;
  }
  const double len = state.Length();
  // Event times are laid out over unwrapped passes. With a 2 s clip and a step from 3.5 to 4.5,
  // first is 1 and last is 2: an event at 1.75 fires at 2 + 1.75 = 3.75, then one at 0.25 fires at
  // 4 + 0.25 = 4.25.
  double first = std::floor(from / len);
  double last = std::floor(to / len);
  // Limits the work of a huge step by dropping the oldest passes: a step from 0 to 250.5 loops
  // starts at pass 150.
  if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
  for (double k = first; k * len < to; ++k)
    for (const ClipEvent& e : events) {
      double at = k * len + e.time;
      if (at < from) continue;
      if (at >= to) break;  // sorted by time
      if (!fire(e)) return false;
    }
  return true;
}

void Animator::FireEvent(const ClipEvent& e) {
  // Collected before any call, since an event method may change the object's components while they
  // are walked; a Ref to a destroyed one gives null below.
  std::vector<Ref<Behaviour>> receivers;
  for (const auto& c : GetObject().Components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsAlive()) receivers.emplace_back(b);
  bool received = false;
  for (const Ref<Behaviour>& r : receivers) {
    Behaviour* b = r.Get();
    // Checked again for each one, as an earlier receiver may have destroyed or disabled it.
    if (!b || !b->IsActiveAndEnabled()) continue;
    MethodFinder finder(e.method);
    b->Reflect(finder);
    if (!finder.found) continue;
    received = true;
    MethodArg arg;
    switch (finder.info.argType) {
      case MethodArgType::None: break;
      case MethodArgType::Int: arg = e.intArg; break;
      case MethodArgType::Float: arg = e.floatArg; break;
      case MethodArgType::Bool: arg = e.intArg != 0; break;
      case MethodArgType::Text: arg = e.textArg; break;
    }
    try {
      finder.info.call(b, arg);
    } catch (const std::exception& ex) {
      Log::Error("{} event '{}' on '{}' threw: {}", Who(), e.method, b->Type().name, ex.what());
    } catch (...) {
      Log::Error("{} event '{}' on '{}' threw an unknown exception", Who(), e.method, b->Type().name);
    }
  }
  if (!received && std::find(warnedEvents_.begin(), warnedEvents_.end(), e.method) == warnedEvents_.end()) {
    warnedEvents_.push_back(e.method);
    Log::Warning("{} event '{}' has no receiver among the object's enabled behaviours", Who(), e.method);
  }
}

// ---- root motion ----

Animator::Motion Animator::RootMotion(const AnimState& state, double from, double to) const {
  Motion total;
  if (!state.clip || (state.rootPositionTrack < 0 && state.rootRotationTrack < 0) || !(to > from)) return total;
  const ClipTrack* pos = state.rootPositionTrack >= 0 ? &state.clip->tracks[state.rootPositionTrack] : nullptr;
  const ClipTrack* rot = state.rootRotationTrack >= 0 ? &state.clip->tracks[state.rootRotationTrack] : nullptr;
  // The change over one stretch inside a single pass, in the clip's facing at its start.
  auto add = [&](float a, float b) {
    glm::quat q0 = rot ? rot->SampleRotation(a) : glm::quat(1, 0, 0, 0);
    glm::quat q1 = rot ? rot->SampleRotation(b) : q0;
    glm::vec3 d = pos ? pos->SampleVec3(b) - pos->SampleVec3(a) : glm::vec3(0.f);
    glm::quat inv = glm::inverse(q0);
    // d is in the clip's space; inv turns it into the facing at the start of the stretch, and
    // total.rotation adds the turn of earlier stretches. A clip that ends each loop turned by 90
    // degrees therefore walks its second loop in the new direction.
    total.position += total.rotation * (inv * d);
    total.rotation = total.rotation * (inv * q1);
  };
  const double len = state.Length();
  if (!state.loop) {
    if (from < len) add(static_cast<float>(from), static_cast<float>(std::min(to, len)));
    return total;
  }
  // Splits the step at each wrap, so the jump from the clip's end back to its start is not taken
  // as motion. With a 2 s clip, 1.5 to 2.5 becomes 1.5 to 2 in pass 0 and 0 to 0.5 in pass 1.
  double k = std::floor(from / len);
  if (std::floor(to / len) - k > kMaxLoopsPerStep) k = std::floor(to / len) - kMaxLoopsPerStep;
  for (double start = std::max(from, k * len); start < to; ++k) {
    double end = std::min(to, (k + 1) * len);
    add(static_cast<float>(start - k * len), static_cast<float>(end - k * len));
    start = end;
  }
  return total;
}

// ---- transitions ----

bool Animator::ConditionsHold(const AnimTransition& t) const {
  for (const AnimCondition& c : t.conditions) {
    double v = values_[c.param];
    bool ok = false;
    switch (c.op) {
      case ConditionOp::True:
      case ConditionOp::Set: ok = v != 0; break;
      case ConditionOp::False: ok = v == 0; break;
      case ConditionOp::Equals: ok = v == c.value; break;
      case ConditionOp::NotEquals: ok = v != c.value; break;
      case ConditionOp::Greater: ok = v > c.value; break;
      case ConditionOp::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

namespace {
// Below 1 on a looping state the exit time comes round every loop; otherwise it is reached once.
bool ExitReached(const AnimTransition& t, const AnimState& s, double prev, double now) {
  if (!t.hasExitTime) return true;
  double e = t.exitTime;
  if (now < e) return false;
  if (!s.loop || e >= 1) return true;
  // For exit time 0.75, now = 1.8 passes by the first test, as does the rest of that loop. A step
  // from 0.7 to 1.1 has already wrapped to 0.1, but floor(now - e) goes from -1 to 0, so the
  // second test still sees the crossing.
  return now - std::floor(now) >= e || std::floor(now - e) > std::floor(prev - e);
}
}  // namespace

void Animator::CheckTransitions(double prevNormalized, double normalized) {
  for (const AnimTransition& t : graph_->anyState) {
    if (fading_ && !t.canInterrupt) continue;
    // Without this, a condition that stays true, such as one on a bool, would keep restarting the
    // state.
    if (t.to == current_.state && !t.canTransitionToSelf) continue;
    // The exit time is not looked at here. The return ends the search, so one step starts at most
    // one transition.
    if (ConditionsHold(t)) return StartTransition(t);
  }
  const AnimState& s = graph_->states[current_.state];
  for (const AnimTransition& t : s.transitions) {
    if (fading_ && !t.canInterrupt) continue;
    if (ExitReached(t, s, prevNormalized, normalized) && ConditionsHold(t)) return StartTransition(t);
  }
}

void Animator::StartTransition(const AnimTransition& t) {
  // Only triggers named by this transition are cleared; bools and numbers keep their values.
  for (const AnimCondition& c : t.conditions)
    if (graph_->parameters[c.param].type == AnimParamType::Trigger) values_[c.param] = 0;
  ++playCount_;
  Playback next{t.to, static_cast<double>(t.offset) * graph_->states[t.to].Length()};
  if (t.duration <= 0) {
    current_ = next;
    source_ = Playback{};
    fading_ = false;
    return;
  }
  // An interrupted fade has no single source left: the new one blends from the pose on screen.
  source_ = fading_ ? Playback{} : current_;
  current_ = next;
  fading_ = true;
  fadeElapsed_ = 0;
  fadeDuration_ = t.duration;
}

// ---- pose ----

Transform* Animator::Target(int pathIndex) {
  Binding& b = bindings_[pathIndex];
  if (Transform* t = b.target.Get()) return t;
  // A path missed at step 10 is looked up again from step 40. A target that was found and later
  // destroyed still has resolved set, so its first new lookup comes at once.
  if (!b.resolved && b.warned && steps_ < b.retryAt) return nullptr;
  const std::string& path = graph_->paths[pathIndex];
  Transform* t = path.empty() ? &GetTransform() : GetTransform().Find(path);
  if (t) {
    b.target = t;
    b.resolved = true;
    return t;
  }
  b.resolved = false;
  b.retryAt = steps_ + kMissingRetrySteps;
  if (!b.warned) {
    b.warned = true;
    Log::Warning("{} graph '{}' animates '{}', which is not below it", Who(), graph_->name, path);
  }
  return nullptr;
}

void Animator::ApplyPose() {
  // The source is written in full first, then the current state is blended over it by reading the
  // transforms back, so the order matters. Without a source the blend starts from whatever the
  // targets hold.
  if (fading_ && source_.state >= 0) ApplyState(source_, 1.f);
  float w = fading_ ? std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f) : 1.f;
  ApplyState(current_, w);
}

void Animator::ApplyState(const Playback& p, float weight) {
  const AnimState& state = graph_->states[p.state];
  if (!state.clip) return;
  const AnimationClip& clip = *state.clip;
  const float time = clip.ClipTime(p.time, state.loop);
  const std::shared_ptr<const AnimationGraph> keep = graph_;  // an active-flag callback may swap the graph
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const ClipTrack& track = clip.tracks[i];
    // Advance has already moved the object by these two tracks; setting them here would overwrite
    // that.
    if (applyRootMotion_ && track.path.empty() &&
        (track.property == TrackProperty::Position || track.property == TrackProperty::Rotation))
      continue;
    Transform* t = Target(state.trackTargets[i]);
    if (!t) continue;
    switch (track.property) {
      case TrackProperty::Position: {
        glm::vec3 v = track.SampleVec3(time);
        t->SetLocalPosition(weight < 1 ? t->LocalPosition() + (v - t->LocalPosition()) * weight : v);
        break;
      }
      case TrackProperty::Rotation: {
        glm::quat q = track.SampleRotation(time);
        t->SetLocalRotation(weight < 1 ? QuatSlerp(t->LocalRotation(), q, weight) : q);
        break;
      }
      case TrackProperty::Scale: {
        glm::vec3 v = track.SampleVec3(time);
        t->SetLocalScale(weight < 1 ? t->LocalScale() + (v - t->LocalScale()) * weight : v);
        break;
      }
      case TrackProperty::Active: {
        // A flag cannot be blended, so below half weight it is left as it stands.
        if (weight < 0.5f) break;
        bool on = track.SampleFlag(time);
        SceneObject& o = t->GetObject();
        if (o.ActiveSelf() == on) break;
        uint32_t pass = playCount_;
        Ref<Animator> self(this);
        o.SetActive(on);
        // Callbacks of the (de)activation may remove this animator or change what it plays.
        if (!self || pass != playCount_ || graph_ != keep) return;
        break;
      }
    }
  }
}

}  // namespace sk
