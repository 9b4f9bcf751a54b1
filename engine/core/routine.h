// Routines: C++20 coroutines started on a behaviour, resumed by the frame loop. A routine runs at once up
// to its first wait; it then waits for the next frame, for scaled or real seconds, for the end of the frame,
// until a condition holds, or for another routine it awaits. Waits that resume "later" never resume in the
// frame they were entered. A routine ends when its body returns, when it is stopped, or when its behaviour's
// object is deactivated or removed; its locals are destroyed then.
#pragma once

#include "engine/core/coro.h"
#include "engine/core/object.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Behaviour;
struct RoutineTask;
namespace detail {
struct FaultInjection;
}

enum class RoutineWaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until };

struct RoutineWait {
  RoutineWaitKind kind = RoutineWaitKind::None;
  double until = 0;
  uint64_t minFrame = 0;
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  // A routine that ends hands control back to the one that awaited it. The awaiters return nothing: the
  // scheduler resumes whoever is next on the task's stack, so no toolchain needs tail calls for it.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    coro::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  // Awaiting a routine runs it as a child; the parent goes on when it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    bool await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  ChildAwaiter operator co_await() && noexcept;
  bool Valid() const { return static_cast<bool>(h_); }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// Identifies a started routine; stopping an ended one does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// ---- waits, used as `co_await NextFrame();` ----

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitSeconds {  // scaled game time: a time scale of 0 holds it
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // unscaled time
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {  // checked once a frame, from the next frame on
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitWhile : WaitUntil {
  explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

struct RoutineTask {
  uint64_t id = 0;
  Behaviour* owner = nullptr;
  ObjectHandle ownerHandle;
  std::vector<Routine::Handle> stack;  // outermost first; the innermost is the one that waits
  RoutineWait wait;
  bool running = false;
  bool stopped = false;
  bool done = false;
  bool resumeTop = false;  // the top of the stack changed while running: resume it in the same turn
};

class Time;

// Owned by the engine; the frame loop calls RunWaits (step of the frame after OnFrame) and RunEndOfFrame.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();

  RoutineHandle Start(Behaviour* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllOf(const Behaviour* owner);
  void StopAll();

  // Waits for the next frame, for a time or for a condition.
  void RunWaits(uint64_t frame, double gameTime, double realTime);
  void RunEndOfFrame(uint64_t frame);
  size_t Count() const;
  // Empty when the task list is sound (ids unique and issued, a waiting task has a coroutine and a live
  // owner); else what is wrong, one line per fault.
  std::string Validate() const;

  // Frame facts the waits read when they are entered.
  uint64_t frame = 0;
  double gameTime = 0;
  double realTime = 0;
  bool inEndOfFrame = false;

  static RoutineScheduler* Current();

 private:
  friend struct detail::FaultInjection;  // the checks' tests break the structure on purpose
  void Resume(RoutineTask& task);
  void Destroy(RoutineTask& task);
  void Compact();

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t nextId_ = 1;
  int iterating_ = 0;
};

}  // namespace sk
