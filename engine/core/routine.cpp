/*
 * Runs coroutines as tasks, each a stack of frames whose top is the one that runs or waits. An
 * await either records a wait in the task or pushes a child and sets resumeTop; Resume keeps
 * running the top until nothing has changed it or the task is over. RunWaits and RunEndOfFrame
 * resume the tasks whose wait has passed, judged against the frame and times kept in the current
 * scheduler. Ended tasks stay flagged in the list until Compact erases them, which happens only
 * when iterating_ is back to zero.
 */
#include "engine/core/routine.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

#include <algorithm>

namespace sk {
namespace {
RoutineScheduler*& CurrentScheduler() {
  static RoutineScheduler* s = nullptr;
  return s;
}

void SetWait(Routine::Handle h, RoutineWait wait) {
  // A child shares its task with its parents, so one wait stands for the whole stack. Without a
  // task the wait is dropped and the coroutine stays suspended.
  RoutineTask* task = h.promise().task;
  if (task) task->wait = std::move(wait);
}

// Entered with frame at 7, a wait gets minFrame 8: RunWaits(7) skips it and RunWaits(8) is the
// first that may resume it.
uint64_t NextFrameNumber() {
  RoutineScheduler* s = RoutineScheduler::Current();
  return s ? s->frame + 1 : 1;
}
}  // namespace

// ---- Routine ----

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// Release empties the Routine, so its destructor leaves the child's frame alone; FinalAwaiter,
// Destroy or the awaiter destroys it later.
Routine::ChildAwaiter Routine::operator co_await() && noexcept { return ChildAwaiter{Release()}; }

bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  RoutineTask* task = parent.promise().task;
  child.promise().task = task;
  child.promise().parent = parent;
  // The child is not resumed here: returning true keeps the parent suspended, and control goes
  // back to the loop in Resume, which finds the child on top.
  if (task) {
    task->stack.push_back(child);
    task->resumeTop = true;
    return true;
  }
  // Outside any scheduler the child runs at once; if it ended, the parent goes straight on, and if it
  // waits, nothing will ever resume either of them.
  child.resume();
  if (!child.done()) return true;
  child.destroy();
  child = {};
  return false;
}

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  RoutineTask* task = p.task;
  if (!task) return;  // outside a scheduler: the awaiter that ran it sees it done
  if (!p.parent) {
    task->done = true;
    return;
  }
  if (!task->stack.empty() && task->stack.back() == h) task->stack.pop_back();
  task->resumeTop = true;
  h.destroy();  // suspended at its end: nothing of its frame is touched after this
}

// The exception stops here: the coroutine goes on to its final suspend as if it had returned, so
// an awaiting parent continues normally.
void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string owner = "?";
  if (task && HandleTable::Resolve(task->ownerHandle)) owner = task->owner->GetObject().Name();
  Log::Error("routine on '{}' ended by an exception: {}", owner, what);
}

// ---- waits ----

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  SetWait(h, {RoutineWaitKind::NextFrame, 0, NextFrameNumber(), {}});
}
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler* s = RoutineScheduler::Current();
  // At gameTime 2.0, 0.5 seconds give until 2.5. Through minFrame even zero or negative seconds
  // wait for the next frame.
  SetWait(h, {RoutineWaitKind::ScaledSeconds, (s ? s->gameTime : 0) + seconds, NextFrameNumber(), {}});
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler* s = RoutineScheduler::Current();
  SetWait(h, {RoutineWaitKind::RealSeconds, (s ? s->realTime : 0) + seconds, NextFrameNumber(), {}});
}
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler* s = RoutineScheduler::Current();
  // Entered while this frame's end is being processed, it means the end of the next frame.
  uint64_t f = s ? (s->inEndOfFrame ? s->frame + 1 : s->frame) : 0;
  SetWait(h, {RoutineWaitKind::EndOfFrame, 0, f, {}});
}
void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, {RoutineWaitKind::Until, 0, NextFrameNumber(), std::move(condition)});
}

// ---- scheduler ----

RoutineScheduler* RoutineScheduler::Current() { return CurrentScheduler(); }

RoutineScheduler::RoutineScheduler() { CurrentScheduler() = this; }
RoutineScheduler::~RoutineScheduler() {
  // Tasks hold bare handles, so clearing the list alone would leak the coroutine frames; StopAll
  // destroys them first.
  StopAll();
  tasks_.clear();
  if (CurrentScheduler() == this) CurrentScheduler() = nullptr;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  if (!routine.Valid()) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->owner = owner;
  task->ownerHandle = owner ? owner->Handle() : ObjectHandle{};
  Routine::Handle h = routine.Release();
  h.promise().task = task.get();
  task->stack.push_back(h);
  RoutineTask& t = *task;
  tasks_.push_back(std::move(task));
  // The id is copied now, since the task may end in its first run and be erased by Compact before
  // the return.
  RoutineHandle handle{t.id};
  // A routine may start others while it runs; the count lets only the outermost call compact, so
  // no task is erased under a loop over tasks_.
  ++iterating_;
  Resume(t);
  --iterating_;
  if (!iterating_) Compact();
  return handle;
}

void RoutineScheduler::Resume(RoutineTask& t) {
  if (t.stopped || t.done || t.stack.empty()) return;
  t.wait = {};
  t.running = true;
  // A routine that starts a child, or a child that ends, leaves the next one to run on top of the stack.
  do {
    t.resumeTop = false;
    t.stack.back().resume();
  } while (t.resumeTop && !t.stopped && !t.done && !t.stack.empty());
  t.running = false;
  if (t.done || t.stopped) Destroy(t);
}

void RoutineScheduler::Destroy(RoutineTask& t) {
  if (t.running) {
    t.stopped = true;  // it is on the stack right now; it goes when it next waits
    return;
  }
  t.stopped = true;
  // The stack is moved out first, since destructors of the locals may call back into the
  // scheduler. Innermost frames go first, as a child may refer to its parents' locals.
  auto stack = std::move(t.stack);
  t.stack.clear();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& t : tasks_)
    if (t->id == handle.id && !t->stopped) Destroy(*t);
}

void RoutineScheduler::StopAllOf(const Behaviour* owner) {
  for (auto& t : tasks_)
    if (t->owner == owner && !t->stopped) Destroy(*t);
}

void RoutineScheduler::StopAll() {
  for (auto& t : tasks_)
    if (!t->stopped) Destroy(*t);
}

void RoutineScheduler::RunWaits(uint64_t f, double game, double real) {
  frame = f;
  gameTime = game;
  realTime = real;
  ++iterating_;
  // Routines started while this runs are appended and wait at least until the next frame anyway.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.stopped || t.done || t.running) continue;
    if (t.owner && !HandleTable::Resolve(t.ownerHandle)) {
      Destroy(t);
      continue;
    }
    const RoutineWait& w = t.wait;
    if (w.minFrame > f) continue;
    bool ready = false;
    switch (w.kind) {
      case RoutineWaitKind::NextFrame: ready = true; break;
      // The tolerance absorbs rounding in summed times: ten steps of 0.1 give 0.9999999999999999,
      // which still ends a wait until 1.0.
      case RoutineWaitKind::ScaledSeconds: ready = game >= w.until - 1e-9; break;
      case RoutineWaitKind::RealSeconds: ready = real >= w.until - 1e-9; break;
      case RoutineWaitKind::Until: ready = !w.condition || w.condition(); break;
      case RoutineWaitKind::EndOfFrame:
      case RoutineWaitKind::None: break;
    }
    if (ready) Resume(t);
  }
  --iterating_;
  if (!iterating_) Compact();
}

void RoutineScheduler::RunEndOfFrame(uint64_t f) {
  frame = f;
  inEndOfFrame = true;
  ++iterating_;
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.stopped || t.done || t.running) continue;
    if (t.owner && !HandleTable::Resolve(t.ownerHandle)) {
      Destroy(t);
      continue;
    }
    if (t.wait.kind == RoutineWaitKind::EndOfFrame && t.wait.minFrame <= f) Resume(t);
  }
  --iterating_;
  inEndOfFrame = false;
  if (!iterating_) Compact();
}

void RoutineScheduler::Compact() {
  // A running task is kept even when flagged: its Resume is still on the call stack and uses it
  // afterwards.
  std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& t) { return (t->stopped || t->done) && !t->running; });
}

size_t RoutineScheduler::Count() const {
  return std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped && !t->done; });
}

std::string RoutineScheduler::Validate() const {
  std::string out;
  std::vector<uint64_t> ids;
  for (const auto& t : tasks_) {
    if (!t) {
      out += "an empty routine task\n";
      continue;
    }
    const std::string name = "routine " + std::to_string(t->id);
    if (t->id == 0 || t->id >= nextId_) out += name + ": an id never issued\n";
    // Ended tasks still listed take part in the duplicate check, but not in the checks on waiting
    // below.
    ids.push_back(t->id);
    if (t->done || t->stopped) continue;
    if (t->stack.empty()) out += name + ": waits with no coroutine\n";
    if (HandleTable::Resolve(t->ownerHandle) != static_cast<const Object*>(t->owner) &&
        !t->running)
      out += name + ": waits for a removed behaviour\n";
  }
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) out += "two routine tasks share an id\n";
  return out;
}

}  // namespace sk
