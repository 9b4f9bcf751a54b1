#include "engine/tween/tween_manager.h"

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/ease_eval.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_record.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sk {

using detail::CallbackKind;
using detail::CallbackNode;
using detail::TweenChannel;
using detail::TweenKind;
using detail::TweenRecord;

namespace {

// Accumulated frame times land a hair short of a duration (30 × 1/60 is not exactly 0.5 in floating point);
// a tween that is within this of its end counts as ended, so it completes on the frame it should.
constexpr double kEndEpsilon = 1e-5;
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- the registry of managers, by id for handles ----
std::vector<TweenManager*>& ById() {
  // id 0 is never a manager; ids are never reused. Never freed: engines may outlive static destruction.
  static auto* byId = new std::vector<TweenManager*>{nullptr};
  return *byId;
}

Quat ToQuat(Vec4 v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 FromQuat(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }
Color ToColor(Vec4 v) { return Color(v.x, v.y, v.z, v.w); }

Transform* Subject(const TweenRecord& r) { return static_cast<Transform*>(HandleTable::Resolve(r.subject)); }

Vec3 ReadChannel(const Transform& t, TweenChannel c) {
  switch (c) {
    case TweenChannel::LocalPosition: return t.LocalPosition();
    case TweenChannel::Position: return t.Position();
    case TweenChannel::LocalScale: return t.LocalScale();
    case TweenChannel::LocalEuler: return t.LocalEulerAngles();
    case TweenChannel::Euler: return t.EulerAngles();
    default: return kVec3Zero;
  }
}

void WriteChannel(Transform& t, TweenChannel c, uint8_t mask, Vec3 v) {
  if ((mask & 7) != 7) {
    Vec3 cur = ReadChannel(t, c);
    for (int k = 0; k < 3; ++k)
      if (!(mask & (1 << k))) v[k] = cur[k];
  }
  switch (c) {
    case TweenChannel::LocalPosition: t.SetLocalPosition(v); break;
    case TweenChannel::Position: t.SetPosition(v); break;
    case TweenChannel::LocalScale: t.SetLocalScale(v); break;
    case TweenChannel::LocalEuler: t.SetLocalEulerAngles(v); break;
    case TweenChannel::Euler: t.SetEulerAngles(v); break;
    default: break;
  }
}

// The punch's swing as a multiple of its offset at time fraction f: out to +1, then back and forth with the
// amplitude falling linearly, the swings below the start scaled by the elasticity, and exactly 0 at the end.
// Each swing takes the same time and turns round smoothly at its extreme.
float PunchOffset(float f, int vibrato, float elasticity) {
  if (!(f > 0.f) || f >= 1.f) return 0.f;
  const int n = std::max(vibrato, 1);
  const int segments = n + 1;
  auto key = [&](int j) -> float {
    if (j <= 0 || j >= segments) return 0.f;
    if (j == 1) return 1.f;
    const float amplitude = 1.f - static_cast<float>(j - 1) / n;
    return (j % 2 == 0 ? -elasticity : 1.f) * amplitude;
  };
  const float x = f * segments;
  const int j = std::min(static_cast<int>(x), segments - 1);
  const float u = x - j;
  const float a = key(j), b = key(j + 1);
  // The first swing leaves at speed (a punch), the others ease in and out of their extremes.
  const float s = j == 0 ? std::sin(u * kPi * 0.5f) : 0.5f - 0.5f * std::cos(u * kPi);
  return a + (b - a) * s;
}

// The fraction of its loop a tween with a positive duration has played, not at its end, turned round on the
// way back of a yoyo; `loop` gets the loop it is in.
inline double LoopFraction(const TweenRecord& r, double played, int64_t& loop) {
  // played >= 0, so truncation is the floor; the fraction comes from the same product, so it lies in [0, 1).
  const double x = played * r.invDuration;
  loop = static_cast<int64_t>(x);
  double f = x - static_cast<double>(loop);
  if (r.loops > 0 && loop >= r.loops) {
    loop = r.loops - 1;
    f = 1.0;
  }
  return r.loopType == LoopType::Yoyo && (loop & 1) ? 1.0 - f : f;
}

}  // namespace

inline TweenRecord& TweenManager::Rec(uint32_t i) const { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }

// ---- registry and engine hooks ----

TweenManager::TweenManager(Engine& engine) : engine_(&engine) {
  id_ = static_cast<uint32_t>(ById().size());
  ById().push_back(this);
  // The hooks hold a bare pointer: no allocation when the engine copies them, and the manager removes them.
  hooks_[0] = engine.AddHook(FrameStage::ScaledTweens, [this] { Update(engine_->GetTime().deltaTime, false); });
  hooks_[1] = engine.AddHook(FrameStage::UnscaledTweens, [this] { Update(engine_->GetTime().unscaledDeltaTime, true); });
}

TweenManager::~TweenManager() {
  ById()[id_] = nullptr;
  for (int h : hooks_) engine_->RemoveHook(h);
}

TweenManager* TweenManager::FromId(uint32_t id) {
  const auto& v = ById();
  return id < v.size() ? v[id] : nullptr;
}

size_t TweenManager::LiveManagerCount() {
  return static_cast<size_t>(std::count_if(ById().begin(), ById().end(), [](TweenManager* m) { return m != nullptr; }));
}

TweenManager* TweenManager::ForCurrentEngine(const char* what) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) {
    Log::Error("{}: no engine is running, so no tween was made", what);
    return nullptr;
  }
  return &e->System<TweenManager>();
}

size_t TweenManager::RecordCapacity() const { return slotCount_ - 1; }

CallbackNode& TweenManager::Node(uint32_t n) const { return nodeChunks_[n >> kChunkShift][n & (kChunkSize - 1)]; }

uint32_t TweenManager::Generation(uint32_t i) const { return Rec(i).generation; }

bool TweenManager::Alive(uint32_t i, uint32_t generation) const {
  const TweenRecord& r = Rec(i);
  return r.generation == generation && (r.flags & detail::kFlagAlive);
}

TweenRecord* TweenManager::Find(const Tween& h) const {
  if (h.index_ == 0 || h.index_ >= slotCount_) return nullptr;
  TweenRecord& r = Rec(h.index_);
  return (r.generation == h.generation_ && (r.flags & detail::kFlagAlive)) ? &r : nullptr;
}

// ---- records ----

std::pair<Tween, TweenRecord*> TweenManager::Create(TweenKind kind, float duration, const char* what) {
  if (!(duration >= 0.f) || !std::isfinite(duration)) {
    Log::Error("{}: the duration must be a finite number of seconds, 0 or more (got {}); using 0", what, duration);
    duration = 0.f;
  }
  uint32_t i;
  if (!freeSlots_.empty()) {
    i = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    i = slotCount_++;
    if ((i >> kChunkShift) >= chunks_.size()) chunks_.push_back(std::make_unique<TweenRecord[]>(kChunkSize));
  }
  TweenRecord& r = Rec(i);
  r.kind = kind;
  r.flags = detail::kFlagAlive;
  r.ease = kind == TweenKind::Sequence || kind == TweenKind::Punch ? Ease::Linear : kDefaultEase;
  r.duration = duration;
  r.list = 1;
  lists_[0].push_back(i);
  ++active_;
  return {Tween(id_, i, r.generation), &r};
}

void TweenManager::Recycle(uint32_t i) {
  TweenRecord& r = Rec(i);
  for (uint32_t c = r.firstChild; c != 0;) {
    TweenRecord& child = Rec(c);
    const uint32_t next = child.nextSibling;
    child.parent = 0;
    if (child.list == 0) Recycle(c);  // else the list it is still in frees it
    c = next;
  }
  for (uint32_t n = r.firstCallback; n != 0;) {
    CallbackNode& node = Node(n);
    const uint32_t next = node.next;
    node.fn.Reset();
    node.next = 0;
    freeNodes_.push_back(n);
    n = next;
  }
  const uint32_t generation = r.generation;
  r.set.Reset();
  r.get.Reset();
  r.control.clear();
  r.path.Clear();
  // Everything else back to its defaults, keeping the storage the vectors own.
  std::vector<Vec3> control = std::move(r.control);
  SampledPath path = std::move(r.path);
  r.~TweenRecord();
  new (&r) TweenRecord();
  r.control = std::move(control);
  r.path = std::move(path);
  r.generation = generation;
  freeSlots_.push_back(i);
}

void TweenManager::AddCallback(uint32_t i, CallbackKind kind, InlineFn<void()> fn) {
  if (!fn) return;
  uint32_t n;
  if (!freeNodes_.empty()) {
    n = freeNodes_.back();
    freeNodes_.pop_back();
  } else {
    n = nodeCount_++;
    if ((n >> kChunkShift) >= nodeChunks_.size()) nodeChunks_.push_back(std::make_unique<CallbackNode[]>(kChunkSize));
  }
  CallbackNode& node = Node(n);
  node.fn = std::move(fn);
  node.kind = kind;
  node.next = 0;
  TweenRecord& r = Rec(i);
  if (r.lastCallback) Node(r.lastCallback).next = n;
  else r.firstCallback = n;
  r.lastCallback = n;
  r.callbackMask |= static_cast<uint8_t>(1u << static_cast<uint8_t>(kind));
}

bool TweenManager::TargetsAlive(const TweenRecord& r) const {
  return (r.target.index == 0 || HandleTable::Resolve(r.target)) &&
         (r.subject.index == 0 || HandleTable::Resolve(r.subject));
}

bool TweenManager::IsPlayingRecord(uint32_t i) const {
  for (uint32_t p = i; p != 0; p = Rec(p).parent) {
    const TweenRecord& r = Rec(p);
    if ((r.flags & (detail::kFlagAlive | detail::kFlagPaused)) != detail::kFlagAlive) return false;
  }
  return true;
}

// ---- ending ----

void TweenManager::MarkDead(uint32_t i) {
  TweenRecord& r = Rec(i);
  if (!(r.flags & detail::kFlagAlive)) return;
  r.flags &= static_cast<uint8_t>(~detail::kFlagAlive);
  ++r.generation;
  --active_;
  compactDue_ = true;
  r.killPending = true;
  // A sequence's children end with it.
  for (uint32_t c = r.firstChild; c != 0; c = Rec(c).nextSibling) MarkDead(c);
}

void TweenManager::FireKill(uint32_t i) {
  for (uint32_t c = Rec(i).firstChild; c != 0; c = Rec(c).nextSibling) FireKill(c);
  TweenRecord& r = Rec(i);
  if (!r.killPending) return;
  r.killPending = false;
  Fire(i, CallbackKind::Kill, r.generation, false);
}

void TweenManager::EndQuietly(uint32_t i) {
  MarkDead(i);
  // No callback at all: they would most likely reach for the object that is gone.
  auto clear = [this](auto& self, uint32_t k) -> void {
    Rec(k).killPending = false;
    for (uint32_t c = Rec(k).firstChild; c != 0; c = Rec(c).nextSibling) self(self, c);
  };
  clear(clear, i);
}

bool TweenManager::Fire(uint32_t i, CallbackKind kind, uint32_t generation, bool stopIfEnded) {
  const TweenRecord& r = Rec(i);
  if (!(r.callbackMask & (1u << static_cast<uint8_t>(kind)))) return true;
  // Callbacks added while these run wait for the next time: the walk stops at the last one of now.
  const uint32_t last = r.lastCallback;
  for (uint32_t n = r.firstCallback; n != 0;) {
    CallbackNode& node = Node(n);
    if (node.kind == kind) {
      if (kind != CallbackKind::Kill && !TargetsAlive(Rec(i))) {
        if (Rec(i).generation == generation) EndQuietly(i);
        return false;
      }
      node.fn();
      if (stopIfEnded && Rec(i).generation != generation) return false;
    }
    if (n == last) break;
    n = node.next;
  }
  return true;
}

void TweenManager::KillRecord(uint32_t i, bool complete) {
  if (complete) {
    CompleteRecord(i);
    if (!(Rec(i).flags & detail::kFlagAlive)) return;
  }
  MarkDead(i);
  FireKill(i);
}

void TweenManager::CompleteRecord(uint32_t i) {
  TweenRecord& r = Rec(i);
  const bool top = r.parent == 0;
  if (r.loops >= 0) {
    const double end = r.delay + static_cast<double>(r.duration) * r.loops;
    Seek(i, std::max(end, r.elapsed), top);
    return;
  }
  // Endless: the end of the loop it is in.
  if (!TargetsAlive(r)) {
    EndQuietly(i);
    return;
  }
  const uint32_t gen = r.generation;
  if (!(r.flags & detail::kFlagStarted)) {
    r.flags |= detail::kFlagStarted;
    Startup(i);
    if (!Fire(i, CallbackKind::Start, gen, true)) return;
  }
  ApplyAt(i, std::max(0.0, Rec(i).elapsed - Rec(i).delay), true);
  if (Rec(i).generation != gen || !Fire(i, CallbackKind::Update, gen, true)) return;
  if (top) {
    MarkDead(i);
    if (Fire(i, CallbackKind::Complete, Rec(i).generation, false)) FireKill(i);
  } else {
    Fire(i, CallbackKind::Complete, gen, true);
  }
}

void TweenManager::RestartRecord(uint32_t i) {
  TweenRecord& r = Rec(i);
  if (r.flags & detail::kFlagStarted) {
    if (!TargetsAlive(r)) {
      EndQuietly(i);
      return;
    }
    const uint32_t gen = r.generation;
    if (r.kind == TweenKind::Sequence) RewindChildren(i);
    else ApplyAt(i, 0.0, false);
    if (Rec(i).generation != gen) return;
  }
  TweenRecord& q = Rec(i);
  q.elapsed = -1;
  q.seqTime = -1;
  q.seqLoop = -1;
  q.flags &= static_cast<uint8_t>(~detail::kFlagPaused);
}

// ---- time and values ----

TweenManager::SeekResult TweenManager::Seek(uint32_t i, double local, bool topLevel) {
  TweenRecord& r = Rec(i);
  const double prev = r.elapsed;
  r.elapsed = local;
  const double span = r.loops < 0 ? kInf : static_cast<double>(r.duration) * r.loops;
  const double end = r.delay + span;
  // The same allowance as at the end: a delay of 0.1 s is over after six frames of 1/60 s.
  const double startAt = r.delay - kEndEpsilon;
  if (local < startAt) {
    // Only a sequence moves a tween back before its start: it gets its start value again, once.
    if (prev >= startAt && (r.flags & detail::kFlagStarted)) {
      if (!TargetsAlive(r)) {
        EndQuietly(i);
        return SeekResult::Gone;
      }
      ApplyAt(i, 0.0, false);
    }
    return SeekResult::Running;
  }
  const bool atEnd = local >= end - kEndEpsilon;
  if (atEnd && prev >= end - kEndEpsilon) return SeekResult::Running;  // inside a sequence, past its end
  if (!TargetsAlive(r)) {
    EndQuietly(i);
    return SeekResult::Gone;
  }
  const uint32_t gen = r.generation;
  if (!(r.flags & detail::kFlagStarted)) {
    r.flags |= detail::kFlagStarted;
    Startup(i);
    if (!Fire(i, CallbackKind::Start, gen, true)) return SeekResult::Gone;
  }
  ApplyAt(i, atEnd ? span : std::max(0.0, local - r.delay), atEnd);
  if (Rec(i).generation != gen) return SeekResult::Gone;
  if (Rec(i).callbackMask && !Fire(i, CallbackKind::Update, gen, true)) return SeekResult::Gone;
  if (!atEnd) return SeekResult::Running;
  if (topLevel) {
    // It reads as ended during its own OnComplete, so a handler may start a replacement in its place.
    MarkDead(i);
    if (Fire(i, CallbackKind::Complete, Rec(i).generation, false)) FireKill(i);
  } else if (!Fire(i, CallbackKind::Complete, gen, true)) {
    return SeekResult::Gone;
  }
  return SeekResult::Ended;
}

void TweenManager::ApplyAt(uint32_t i, double played, bool atEnd) {
  TweenRecord& r = Rec(i);
  double f;
  int64_t loop;
  const double d = r.duration;
  if (d <= 0.0) {
    f = 1.0;
    loop = r.loops > 0 ? r.loops - 1 : 0;
  } else if (atEnd) {
    f = 1.0;
    loop = r.loops > 0 ? r.loops - 1 : static_cast<int64_t>(std::max(0.0, std::ceil(played / d) - 1.0));
  } else {
    const double g = LoopFraction(r, played, loop);
    Render(i, detail::EaseValueInline(r.ease, static_cast<float>(g)), loop);
    return;
  }
  if (r.loopType == LoopType::Yoyo && (loop & 1)) f = 1.0 - f;
  Render(i, detail::EaseValueInline(r.ease, static_cast<float>(f)), loop);
}

void TweenManager::Startup(uint32_t i) {
  TweenRecord& r = Rec(i);
  // The duration is fixed from here on: sequences refuse changes once started.
  r.invDuration = r.duration > 0.f ? 1.0 / r.duration : 0.0;
  switch (r.kind) {
    case TweenKind::Float:
      if (r.get) {
        float v = 0;
        r.get(&v);
        r.from.x = v;
      }
      break;
    case TweenKind::Color:
      if (r.get) {
        Color c;
        r.get(&c);
        r.from = Vec4(c.r, c.g, c.b, c.a);
      }
      break;
    case TweenKind::Vec3:
    case TweenKind::Punch:
      if (Transform* t = Subject(r)) r.from = Vec4(ReadChannel(*t, r.channel), 0.f);
      break;
    case TweenKind::Quat:
      if (Transform* t = Subject(r)) {
        const bool local = r.channel == TweenChannel::LocalRotation;
        r.from = FromQuat(local ? t->LocalRotation() : t->Rotation());
        if (r.flags & detail::kFlagLookAt) {
          Vec3 dir = Vec3(r.to) - t->Position();
          // Nothing to face when the point is where the object is: stay as it is.
          r.to = glm::length(dir) > kEpsilon ? FromQuat(LookRotation(dir, Vec3(r.aux))) : r.from;
        }
      }
      break;
    case TweenKind::Path:
      if (Transform* t = Subject(r)) {
        const Vec3 start = r.channel == TweenChannel::LocalPosition ? t->LocalPosition() : t->Position();
        if (r.flags & detail::kFlagBezier) {
          std::span<const BezierSegment> segs(reinterpret_cast<const BezierSegment*>(r.control.data()),
                                              r.control.size() / 3);
          r.path.BuildCubicBezier(start, segs, r.subdivisions);
        } else {
          r.path.BuildCatmullRom(start, r.control, r.subdivisions, (r.flags & detail::kFlagClosedPath) != 0);
        }
      }
      break;
    case TweenKind::None:
    case TweenKind::Sequence:
      break;
  }
}

void TweenManager::Render(uint32_t i, float e, int64_t loop) {
  TweenRecord& r = Rec(i);
  switch (r.kind) {
    case TweenKind::Float: {
      const float v = r.from.x + (r.to.x - r.from.x) * e;
      r.set(&v);
      break;
    }
    case TweenKind::Color: {
      const Color c = ToColor(r.from + (r.to - r.from) * e);
      r.set(&c);
      break;
    }
    case TweenKind::Vec3:
      if (Transform* t = Subject(r)) WriteChannel(*t, r.channel, r.axisMask, Vec3(r.from + (r.to - r.from) * e));
      break;
    case TweenKind::Punch:
      if (Transform* t = Subject(r)) {
        const float k = PunchOffset(e, static_cast<int>(r.aux.x), r.aux.y);
        WriteChannel(*t, r.channel, 7, Vec3(r.from) + Vec3(r.to) * k);
      }
      break;
    case TweenKind::Quat:
      if (Transform* t = Subject(r)) {
        // glm's slerp takes the shorter arc and, unlike the clamped helper, follows eases that overshoot.
        const Quat q = glm::normalize(glm::slerp(ToQuat(r.from), ToQuat(r.to), e));
        if (r.channel == TweenChannel::LocalRotation) t->SetLocalRotation(q);
        else t->SetRotation(q);
      }
      break;
    case TweenKind::Path:
      if (Transform* t = Subject(r)) {
        const bool local = r.channel == TweenChannel::LocalPosition;
        const Vec3 p = r.path.PointAt(e);
        if (local) t->SetLocalPosition(p);
        else t->SetPosition(p);
        if (r.flags & detail::kFlagFacePath) {
          const float ahead = r.aux.w;
          Vec3 dir = e + ahead <= 1.f ? r.path.PointAt(e + ahead) - p : r.path.PointAt(1.f) - r.path.PointAt(1.f - ahead);
          // Walking backwards (the second half of a yoyo) faces the way it goes.
          if (r.loopType == LoopType::Yoyo && (loop & 1)) dir = -dir;
          if (glm::length(dir) > kEpsilon) {
            const Quat q = LookRotation(dir, Vec3(r.aux));
            if (local) t->SetLocalRotation(q);
            else t->SetRotation(q);
          }
        }
      }
      break;
    case TweenKind::Sequence:
      DriveSequence(i, static_cast<double>(e) * r.duration, loop);
      break;
    case TweenKind::None:
      break;
  }
}

// ---- sequences ----

void TweenManager::DriveSequence(uint32_t i, double s, int64_t loop) {
  TweenRecord& q = Rec(i);
  const uint32_t gen = q.generation;
  if (q.seqLoop >= 0 && loop != q.seqLoop) {
    // Finish the pass that was running before turning round or starting over.
    const bool yoyo = q.loopType == LoopType::Yoyo;
    const bool wasForward = !yoyo || (q.seqLoop % 2 == 0);
    DriveChildren(i, wasForward ? q.duration : 0.0);
    if (Rec(i).generation != gen) return;
    if (!yoyo) RewindChildren(i);
    if (Rec(i).generation != gen) return;
  }
  Rec(i).seqLoop = loop;
  DriveChildren(i, s);
}

void TweenManager::DriveChildren(uint32_t i, double s) {
  TweenRecord& q = Rec(i);
  const uint32_t gen = q.generation;
  const bool forward = s >= q.seqTime;
  q.seqTime = s;
  for (uint32_t c = forward ? q.firstChild : q.lastChild; c != 0;) {
    TweenRecord& child = Rec(c);
    const uint32_t next = forward ? child.nextSibling : child.prevSibling;
    if ((child.flags & (detail::kFlagAlive | detail::kFlagPaused)) == detail::kFlagAlive)
      Seek(c, s - child.start, false);
    if (Rec(i).generation != gen) return;
    c = next;
  }
}

void TweenManager::RewindChildren(uint32_t i) {
  const uint32_t gen = Rec(i).generation;
  // Last first, so that where two children set the same value the earliest one's start wins.
  for (uint32_t c = Rec(i).lastChild; c != 0;) {
    const uint32_t next = Rec(c).prevSibling;
    if (Rec(c).flags & detail::kFlagAlive) {
      if (Rec(c).kind == TweenKind::Sequence && (Rec(c).flags & detail::kFlagStarted)) {
        RewindChildren(c);
        Rec(c).elapsed = -1;
      } else {
        Seek(c, -1.0, false);
      }
      Rec(c).seqTime = -1;
      Rec(c).seqLoop = -1;
    }
    if (Rec(i).generation != gen) return;
    c = next;
  }
  Rec(i).seqTime = -1;
}

bool TweenManager::Place(uint32_t seq, Tween child, int mode, float at) {
  static const char* const kVerb[] = {"Append", "Join", "Insert"};
  const char* verb = kVerb[mode];
  TweenRecord& q = Rec(seq);
  if (q.kind != TweenKind::Sequence) {
    Log::Error("Tween::{}: the tween it was called on is not a sequence", verb);
    return false;
  }
  if (q.flags & detail::kFlagStarted) {
    Log::Error("Tween::{}: the sequence has already started; place tweens before its first update", verb);
    return false;
  }
  TweenRecord* c = child.manager_ == id_ ? Find(child) : nullptr;
  if (!c) {
    Log::Error("Tween::{}: the tween to place has ended or belongs to another engine", verb);
    return false;
  }
  const uint32_t ci = child.index_;
  for (uint32_t p = seq; p != 0; p = Rec(p).parent)
    if (p == ci) {
      Log::Error("Tween::{}: a sequence cannot contain itself", verb);
      return false;
    }
  if (c->parent != 0) {
    Log::Error("Tween::{}: the tween is already in a sequence", verb);
    return false;
  }
  if (c->flags & detail::kFlagStarted) {
    Log::Error("Tween::{}: the tween has already started playing on its own", verb);
    return false;
  }
  if (c->loops < 0) {
    Log::Error("Tween::{}: an endless tween cannot be placed in a sequence; it plays one loop", verb);
    c->loops = 1;
  }
  const double length = c->delay + static_cast<double>(c->duration) * c->loops;
  double start = 0;
  if (mode == 0) {
    start = q.duration;
    q.lastAppendStart = start;
  } else if (mode == 1) {
    start = q.lastAppendStart;
  } else {
    start = std::max(0.f, at);
  }
  c->start = start;
  c->parent = seq;
  c->prevSibling = q.lastChild;
  c->nextSibling = 0;
  if (q.lastChild) Rec(q.lastChild).nextSibling = ci;
  else q.firstChild = ci;
  q.lastChild = ci;
  q.duration = static_cast<float>(std::max<double>(q.duration, start + length));
  compactDue_ = true;
  return true;
}

// ---- the update ----

void TweenManager::Update(double dt, bool unscaled) {
  if (updating_) {
    Log::Error("TweenManager::Update: called again from inside a tween callback; ignored");
    return;
  }
  if (!(dt >= 0.0)) dt = 0.0;
  updating_ = true;
  const int li = unscaled ? 1 : 0;
  const uint8_t want = unscaled ? detail::kFlagUnscaled : 0;
  std::vector<uint32_t>& list = lists_[li];
  // Tweens made during the loop are appended and wait for the next update.
  const size_t n = list.size();
  constexpr size_t kAhead = 4;  // records come from all over the chunks: ask for the next ones early
  for (size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) {
      const TweenRecord* next = &Rec(list[k + kAhead]);
      __builtin_prefetch(next);
      __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
    }
    const uint32_t i = list[k];
    TweenRecord& r = Rec(i);
    if ((r.flags & (detail::kFlagAlive | detail::kFlagPaused | detail::kFlagUnscaled)) != (detail::kFlagAlive | want) ||
        r.parent != 0)
      continue;  // ended, paused, moved to the other list or into a sequence: sorted out by Compact
    const double local = (r.elapsed < 0 ? 0.0 : r.elapsed) + dt;
    // Most tweens, most frames: started, no callback to run, not at the end. Seek would do the same here
    // after checks that cannot fire.
    if ((r.flags & detail::kFlagStarted) && r.callbackMask == 0 && local >= r.delay - kEndEpsilon &&
        (r.loops < 0 || local < r.delay + static_cast<double>(r.duration) * r.loops - kEndEpsilon) &&
        ((r.target.index | r.subject.index) == 0 || TargetsAlive(r))) {
      r.elapsed = local;
      const double played = std::max(0.0, local - r.delay);
      if (r.kind == TweenKind::Float && r.duration > 0.f) {
        // Render's float case, without its dispatch.
        int64_t loop;
        const float e = detail::EaseValueInline(r.ease, static_cast<float>(LoopFraction(r, played, loop)));
        const float v = r.from.x + (r.to.x - r.from.x) * e;
        r.set(&v);
      } else {
        ApplyAt(i, played, false);
      }
      continue;
    }
    Seek(i, local, true);
  }
  if (compactDue_) {
    // Both lists: an end or a move seen during this one may concern a tween of the other.
    compactDue_ = false;
    Compact(0);
    Compact(1);
  }
  updating_ = false;
}

void TweenManager::Compact(int li) {
  std::vector<uint32_t>& list = lists_[li];
  size_t w = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    const uint32_t i = list[k];
    TweenRecord& r = Rec(i);
    if ((r.flags & detail::kFlagAlive) && r.parent == 0) {
      const int wantList = (r.flags & detail::kFlagUnscaled) ? 1 : 0;
      if (wantList == li) {
        list[w++] = i;
      } else {
        lists_[wantList].push_back(i);
        r.list = static_cast<uint8_t>(wantList + 1);
      }
      continue;
    }
    r.list = 0;
    // A child's sequence owns it now; an ended tween can go once nothing points at it.
    if (!(r.flags & detail::kFlagAlive) && r.parent == 0) scratch_.push_back(i);
  }
  list.resize(w);
  // Freed after the list is whole again: freeing runs the destructors of captured state.
  for (size_t k = 0; k < scratch_.size(); ++k) Recycle(scratch_[k]);
  scratch_.clear();
}

void TweenManager::SetUnscaled(uint32_t i, bool unscaled) {
  TweenRecord& r = Rec(i);
  if (unscaled) r.flags |= detail::kFlagUnscaled;
  else r.flags &= static_cast<uint8_t>(~detail::kFlagUnscaled);
  compactDue_ = true;
  const int wantList = unscaled ? 1 : 0;
  if (updating_ || r.list == 0 || r.list == wantList + 1) return;  // else Compact moves it
  // Usually set right after making the tween, so it is found at the back of its list.
  std::vector<uint32_t>& from = lists_[r.list - 1];
  for (size_t k = from.size(); k-- > 0;)
    if (from[k] == i) {
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
      lists_[wantList].push_back(i);
      r.list = static_cast<uint8_t>(wantList + 1);
      return;
    }
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  const ObjectHandle h = target->Handle();
  const auto* object = dynamic_cast<const SceneObject*>(target);
  int count = 0;
  const uint32_t end = slotCount_;
  for (uint32_t i = 1; i < end; ++i) {
    const TweenRecord& r = Rec(i);
    if (!(r.flags & detail::kFlagAlive) || r.target.index == 0) continue;
    bool match = r.target == h;
    if (!match && object) {
      const auto* c = dynamic_cast<const Component*>(HandleTable::Resolve(r.target));
      match = c && &c->GetObject() == object;
    }
    if (match) {
      KillRecord(i, complete);
      ++count;
    }
  }
  return count;
}

int TweenManager::KillAll(bool complete) {
  int count = 0;
  const uint32_t end = slotCount_;
  for (uint32_t i = 1; i < end; ++i) {
    const TweenRecord& r = Rec(i);
    if (!(r.flags & detail::kFlagAlive) || r.parent != 0) continue;
    KillRecord(i, complete);
    ++count;
  }
  return count;
}

int KillTweensOf(const Object* target, bool complete) {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->System<TweenManager>().KillTweensOf(target, complete) : 0;
}

int KillAllTweens(bool complete) {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->System<TweenManager>().KillAll(complete) : 0;
}

// ---- the handle ----

bool Tween::IsActive() const {
  TweenManager* m = TweenManager::FromId(manager_);
  return m && m->Find(*this);
}

bool Tween::IsPlaying() const {
  TweenManager* m = TweenManager::FromId(manager_);
  return m && m->Find(*this) && m->IsPlayingRecord(index_);
}

float Tween::Elapsed() const {
  TweenManager* m = TweenManager::FromId(manager_);
  const TweenRecord* r = m ? m->Find(*this) : nullptr;
  if (!r || r->elapsed < r->delay) return 0.f;
  const double span = r->loops < 0 ? kInf : static_cast<double>(r->duration) * r->loops;
  return static_cast<float>(std::min(r->elapsed - r->delay, span));
}

float Tween::Duration(bool includeLoops) const {
  TweenManager* m = TweenManager::FromId(manager_);
  const TweenRecord* r = m ? m->Find(*this) : nullptr;
  if (!r) return 0.f;
  if (!includeLoops) return r->duration;
  return r->loops < 0 ? kInfinity : r->duration * static_cast<float>(r->loops);
}

float Tween::Delay() const {
  TweenManager* m = TweenManager::FromId(manager_);
  const TweenRecord* r = m ? m->Find(*this) : nullptr;
  return r ? r->delay : 0.f;
}

Tween& Tween::SetEase(Ease ease) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) {
    if (static_cast<int>(ease) >= kEaseCount) {
      Log::Error("Tween::SetEase: unknown ease {}; keeping {}", static_cast<int>(ease), EaseName(r->ease));
      return *this;
    }
    r->ease = ease;
  }
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) {
    if (count < 0 && r->parent != 0) {
      Log::Error("Tween::SetLoops: a tween inside a sequence cannot loop without end; keeping {}", r->loops);
      return *this;
    }
    r->loops = count == 0 ? 1 : (count < 0 ? -1 : count);
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) {
    if (!(seconds >= 0.f) || !std::isfinite(seconds)) {
      Log::Error("Tween::SetDelay: the delay must be a finite number of seconds, 0 or more (got {}); using 0",
                 seconds);
      seconds = 0.f;
    }
    r->delay = seconds;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (m && m->Find(*this)) m->SetUnscaled(index_, realTime);
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) r->target = target ? target->Handle() : ObjectHandle{};
  return *this;
}

Tween& Tween::AddCallback(CallbackKind kind, InlineFn<void()> fn) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (m && m->Find(*this)) m->AddCallback(index_, kind, std::move(fn));
  return *this;
}

void Tween::Kill(bool complete) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (m && m->Find(*this)) m->KillRecord(index_, complete);
}

void Tween::Pause() {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) r->flags |= detail::kFlagPaused;
}

void Tween::Play() {
  TweenManager* m = TweenManager::FromId(manager_);
  if (TweenRecord* r = m ? m->Find(*this) : nullptr) r->flags &= static_cast<uint8_t>(~detail::kFlagPaused);
}

void Tween::Restart() {
  TweenManager* m = TweenManager::FromId(manager_);
  if (m && m->Find(*this)) m->RestartRecord(index_);
}

Tween& Tween::Place(Tween tween, int mode, float at) {
  TweenManager* m = TweenManager::FromId(manager_);
  if (m && m->Find(*this)) m->Place(index_, tween, mode, at);
  return *this;
}

Tween& Tween::Append(Tween tween) { return Place(tween, 0, 0.f); }
Tween& Tween::Join(Tween tween) { return Place(tween, 1, 0.f); }
Tween& Tween::Insert(float atSeconds, Tween tween) { return Place(tween, 2, atSeconds); }

Tween& Tween::AppendInterval(float seconds) {
  TweenManager* m = TweenManager::FromId(manager_);
  TweenRecord* r = m ? m->Find(*this) : nullptr;
  if (!r) return *this;
  if (r->kind != TweenKind::Sequence || (r->flags & detail::kFlagStarted)) {
    Log::Error("Tween::AppendInterval: only on a sequence before its first update");
    return *this;
  }
  if (!(seconds >= 0.f) || !std::isfinite(seconds)) {
    Log::Error("Tween::AppendInterval: the interval must be a finite number of seconds, 0 or more (got {})", seconds);
    return *this;
  }
  r->duration += seconds;
  return *this;
}

Tween& Tween::PlaceCallback(float at, InlineFn<void()> fn) {
  TweenManager* m = TweenManager::FromId(manager_);
  TweenRecord* r = m ? m->Find(*this) : nullptr;
  if (!r) return *this;
  if (r->kind != TweenKind::Sequence || (r->flags & detail::kFlagStarted)) {
    Log::Error("Tween::AppendCallback: only on a sequence before its first update");
    return *this;
  }
  // At the end unless a time is given; a callback is no anchor for Join.
  const float when = at < 0.f ? r->duration : at;
  auto [call, rec] = m->Create(TweenKind::None, 0.f, "Tween::AppendCallback");
  m->AddCallback(call.index_, CallbackKind::Complete, std::move(fn));
  m->Place(index_, call, 2, when);
  return *this;
}

// ---- checks ----

std::string TweenManager::Validate() const {
  std::string out;
  auto fault = [&](const std::string& what) { out += what + "\n"; };
  auto name = [](uint32_t i) { return "tween record " + std::to_string(i); };
  if (slotCount_ < 1 || slotCount_ > chunks_.size() * kChunkSize + (chunks_.empty() ? 1 : 0))
    fault("the record count " + std::to_string(slotCount_) + " does not fit the record storage");
  if (nodeCount_ < 1 || nodeCount_ > nodeChunks_.size() * kChunkSize + (nodeChunks_.empty() ? 1 : 0))
    fault("the callback count " + std::to_string(nodeCount_) + " does not fit the callback storage");
  if (!out.empty()) return out;  // nothing below could be read safely
  const uint32_t slots = slotCount_;
  if (slots > 1 && (Rec(0).flags & detail::kFlagAlive)) fault("record slot 0 holds a tween");
  auto inRange = [&](uint32_t i) { return i >= 1 && i < slots; };

  // Where each record is held: the free list, a list of top-level tweens, a sequence.
  std::vector<uint8_t> freeSeen(slots, 0), listSeen(slots, 0);
  for (uint32_t i : freeSlots_) {
    if (!inRange(i)) {
      fault("the free records name slot " + std::to_string(i) + ", outside the records");
      continue;
    }
    if (freeSeen[i]++) fault("the free records name " + name(i) + " twice");
    const TweenRecord& r = Rec(i);
    if (r.flags & detail::kFlagAlive) fault(name(i) + " is free and playing");
    if (r.list != 0 || r.parent != 0 || r.firstChild != 0 || r.firstCallback != 0)
      fault(name(i) + " is free and still linked (list, sequence, children or callbacks)");
  }
  for (int li = 0; li < 2; ++li) {
    const char* listName = li == 0 ? "the scaled list" : "the unscaled list";
    for (uint32_t i : lists_[li]) {
      if (!inRange(i)) {
        fault(std::string(listName) + " names slot " + std::to_string(i) + ", outside the records");
        continue;
      }
      if (listSeen[i]++) fault(name(i) + " is listed twice");
      if (Rec(i).list != li + 1) fault(std::string(listName) + " holds " + name(i) + ", which names another list");
      if (freeSeen[i]) fault(name(i) + " is free and listed");
    }
  }
  size_t alive = 0;
  for (uint32_t i = 1; i < slots; ++i) {
    const TweenRecord& r = Rec(i);
    const bool isAlive = r.flags & detail::kFlagAlive;
    if (isAlive) ++alive;
    if (r.list != 0 && !listSeen[i]) fault(name(i) + " names a list that does not hold it");
    if (r.parent != 0) {
      if (!inRange(r.parent)) {
        fault(name(i) + " names sequence slot " + std::to_string(r.parent) + ", outside the records");
      } else if (Rec(r.parent).kind != TweenKind::Sequence) {
        fault(name(i) + " names " + name(r.parent) + " as its sequence, which is not one");
      } else if (isAlive && !(Rec(r.parent).flags & detail::kFlagAlive)) {
        fault(name(i) + " plays inside ended sequence " + name(r.parent));
      }
    }
    // An ended record waits in a list or in its sequence until it is freed; anywhere else it is lost.
    if (!freeSeen[i] && r.list == 0 && r.parent == 0)
      fault(name(i) + (isAlive ? " plays in no list and no sequence, so it never updates"
                               : " is ended and in no list, no sequence and not free: it is never freed"));
    if (isAlive && (!(r.duration >= 0.f) || !std::isfinite(r.duration)))
      fault(name(i) + " has the duration " + std::to_string(r.duration));
    // A sequence's children, both ways.
    uint32_t prev = 0, steps = 0;
    for (uint32_t c = r.firstChild; c != 0; c = Rec(c).nextSibling) {
      if (!inRange(c)) {
        fault(name(i) + " lists child slot " + std::to_string(c) + ", outside the records");
        break;
      }
      if (++steps > slots) {
        fault(name(i) + "'s children run in a circle");
        break;
      }
      if (Rec(c).parent != i) fault(name(i) + " lists child " + name(c) + ", which names another sequence");
      if (Rec(c).prevSibling != prev) fault(name(c) + " names another previous sibling than the one before it");
      prev = c;
    }
    if (r.lastChild != prev && steps <= slots) fault(name(i) + " names another last child than its list ends with");
  }
  if (alive != active_)
    fault(std::to_string(alive) + " tweens play but the active count is " + std::to_string(active_));

  // Callback nodes: each free or used by one record, once.
  const uint32_t nodes = nodeCount_;
  std::vector<uint32_t> usedBy(nodes, 0);
  std::vector<uint8_t> nodeFree(nodes, 0);
  for (uint32_t n : freeNodes_) {
    if (n < 1 || n >= nodes) {
      fault("the free callbacks name node " + std::to_string(n) + ", outside the callbacks");
      continue;
    }
    if (nodeFree[n]++) fault("the free callbacks name node " + std::to_string(n) + " twice");
  }
  for (uint32_t i = 1; i < slots; ++i) {
    const TweenRecord& r = Rec(i);
    uint32_t last = 0, steps = 0;
    for (uint32_t n = r.firstCallback; n != 0; n = Node(n).next) {
      if (n >= nodes) {
        fault(name(i) + " lists callback node " + std::to_string(n) + ", outside the callbacks");
        break;
      }
      if (++steps > nodes) {
        fault(name(i) + "'s callbacks run in a circle");
        break;
      }
      if (usedBy[n]) fault("callback node " + std::to_string(n) + " is used by " + name(usedBy[n]) + " and " + name(i));
      usedBy[n] = i;
      if (nodeFree[n]) fault("callback node " + std::to_string(n) + " is free and used by " + name(i));
      last = n;
    }
    if (r.lastCallback != last && steps <= nodes) fault(name(i) + " names another last callback than its list ends with");
  }
  for (uint32_t n = 1; n < nodes; ++n)
    if (!usedBy[n] && !nodeFree[n]) fault("callback node " + std::to_string(n) + " is neither used nor free");
  return out;
}

}  // namespace sk
