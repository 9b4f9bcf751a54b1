// Tweens: values animated over time by the engine's tween manager, held through small generation-checked
// handles. A handle of a tween that has ended (completed, killed, or stopped because its target object went)
// reads as not playing, and every method on it does nothing. Callbacks may create, kill or complete any tween,
// themselves included, while the manager updates. The kinds of tween (floats, colours, transforms, paths,
// punches, delayed calls, sequences) are made by the functions of engine/tween/tweens.h.
//
// Timing: a tween first waits out its delay, then plays `Duration()` seconds per loop. Each update of the
// manager advances it by the frame time (scaled by default, real time after SetUpdate(true)). The start
// value is read when the delay ends; a duration of 0 applies the end value at the next update. On reaching
// its end a tween applies its exact end state, runs its OnUpdate, OnComplete and OnKill callbacks in that
// order (already reading as not playing during OnComplete), and is gone.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_fn.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sk {

class TweenManager;

enum class LoopType : uint8_t {
  Restart,  // each loop plays from the start value again
  Yoyo,     // every other loop plays backwards
};

namespace detail {
enum class CallbackKind : uint8_t { Start, Update, Complete, Kill };
enum class TweenKind : uint8_t;
struct TweenRecord;
struct CallbackNode;
}  // namespace detail

class Tween {
 public:
  Tween() = default;

  // Not yet ended: playing, paused or waiting out its delay.
  bool IsActive() const;
  // Active and not paused (for a tween inside a sequence: and its sequence plays).
  bool IsPlaying() const;
  // Seconds played since the delay ended, loops included; 0 on an ended tween.
  float Elapsed() const;
  // One loop's duration; with includeLoops, all loops (kInfinity when endless). 0 on an ended tween.
  float Duration(bool includeLoops = false) const;
  float Delay() const;

  // ---- settings (chain them) ----
  Tween& SetEase(Ease ease);
  // count 0 counts as 1; a negative count loops without end.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // true: advanced by real (unscaled) time, so it plays on while the time scale is 0.
  Tween& SetUpdate(bool realTime);
  // Links the tween to an object: when the object is destroyed the tween ends quietly (no value written, no
  // callback run), and KillTweensOf(object) finds it. Transform tweens are linked to their transform already.
  Tween& SetTarget(Object* target);

  // Callbacks, several of each kind allowed, run in the order added. OnStart: once, when the delay ends.
  // OnUpdate: after each update's value is applied. OnComplete: on reaching the end (also through
  // Kill(true)). OnKill: whenever the tween ends other than quietly, after OnComplete.
  template <class F>
  Tween& OnStart(F&& f) { return AddCallback(detail::CallbackKind::Start, InlineFn<void()>(std::forward<F>(f))); }
  template <class F>
  Tween& OnUpdate(F&& f) { return AddCallback(detail::CallbackKind::Update, InlineFn<void()>(std::forward<F>(f))); }
  template <class F>
  Tween& OnComplete(F&& f) { return AddCallback(detail::CallbackKind::Complete, InlineFn<void()>(std::forward<F>(f))); }
  template <class F>
  Tween& OnKill(F&& f) { return AddCallback(detail::CallbackKind::Kill, InlineFn<void()>(std::forward<F>(f))); }

  // ---- control ----
  // Ends the tween. With complete, its end state is applied first and OnUpdate and OnComplete run.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  // Back to the start (its start value applied again at once if it had started), delay included, playing.
  void Restart();

  // ---- sequences (on a handle from TweenSequence(), before the sequence's first update) ----
  // Places a tween after everything so far; Join places it at the start of the last appended one; Insert at
  // a time. A placed tween is driven by the sequence from then on and ends with it.
  Tween& Append(Tween tween);
  Tween& Join(Tween tween);
  Tween& Insert(float atSeconds, Tween tween);
  Tween& AppendInterval(float seconds);
  template <class F>
  Tween& AppendCallback(F&& f) { return PlaceCallback(-1.f, InlineFn<void()>(std::forward<F>(f))); }
  template <class F>
  Tween& InsertCallback(float atSeconds, F&& f) {
    return PlaceCallback(atSeconds < 0.f ? 0.f : atSeconds, InlineFn<void()>(std::forward<F>(f)));
  }

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(uint32_t manager, uint32_t index, uint32_t generation)
      : manager_(manager), index_(index), generation_(generation) {}
  Tween& AddCallback(detail::CallbackKind kind, InlineFn<void()> fn);
  Tween& PlaceCallback(float at, InlineFn<void()> fn);
  Tween& Place(Tween tween, int mode, float at);

  uint32_t manager_ = 0;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace sk
