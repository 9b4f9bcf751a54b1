// The engine's checks find what they promise to: each case breaks one structure of a sound engine on purpose
// (object trees, handle table, routines, tween records), expects the one line naming the fault, then puts the
// structure back and expects silence again.
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_record.h"
#include "engine/tween/tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace sk {

// The routine loops forever, so the scheduler keeps a suspended task for as long as the object
// holding this behaviour lives. The routine cases below break that one task.
class Waiter : public Behaviour {
  SK_COMPONENT(Waiter)
 public:
  void OnCreate() override { StartRoutine(Wait()); }
  Routine Wait() {
    for (;;) co_await NextFrame();
  }
};
SK_REGISTER_COMPONENT(Waiter)

namespace detail {

// Reaches into the structures the checks read. Each break returns what puts it back.
struct FaultInjection {
  using Undo = std::function<void()>;

  // ---- object trees ----
  static Undo ForgetParent(SceneObject& child) {
    // Only the child's link upwards is cut; the parent still lists it in `children_`, and that
    // disagreement is the fault. The undo holds a reference, so the child must still exist when it
    // runs.
    SceneObject* parent = child.parent_;
    child.parent_ = nullptr;
    return [&child, parent] { child.parent_ = parent; };
  }
  static Undo NameScene(SceneObject& o, Scene* scene) {
    Scene* was = o.scene_;
    o.scene_ = scene;
    return [&o, was] { o.scene_ = was; };
  }
  static Undo HoldTwice(SceneObject& parent, SceneObject& child) {
    // `children_` holds owning pointers, so the child now has two owners. The undo must release
    // the extra one before popping it, or `pop_back` would delete a child that the first entry
    // still owns.
    parent.children_.emplace_back(&child);
    return [&parent] {
      (void)parent.children_.back().release();
      parent.children_.pop_back();
    };
  }

  // ---- the handle table ----
  static Undo FreeLiveSlot(uint32_t index) {
    // The slot goes on the free list while its object is still in it. The undo drops whatever
    // entry is last, so nothing may take or give back a handle between the break and the undo.
    HandleTable::FreeList().push_back(index);
    return [] { HandleTable::FreeList().pop_back(); };
  }
  static Undo MiscountLive() {
    ++HandleTable::Live();
    return [] { --HandleTable::Live(); };
  }
  static Undo BumpGeneration(uint32_t index) {
    // The object keeps the handle it was given, so after this its generation is one behind that of
    // its slot.
    ++HandleTable::Slots()[index].generation;
    return [index] { --HandleTable::Slots()[index].generation; };
  }

  // ---- routines ----
  static RoutineTask& FirstTask(RoutineScheduler& s) { return *s.tasks_.front(); }
  static Undo IdNeverIssued(RoutineScheduler& s) {
    RoutineTask& t = FirstTask(s);
    const uint64_t was = t.id;
    // Ids come from a rising counter, so one well past `nextId_` cannot have been handed out yet.
    t.id = s.nextId_ + 7;
    return [&t, was] { t.id = was; };
  }
  static Undo DropCoroutine(RoutineScheduler& s) {
    // The coroutine handles are swapped out rather than cleared, so they survive to be put back.
    // They sit behind a shared pointer because a lambda's captures are const when it is called,
    // and `swap` needs something it can change.
    auto held = std::make_shared<std::vector<Routine::Handle>>();
    RoutineTask& t = FirstTask(s);
    held->swap(t.stack);
    return [&t, held] { t.stack.swap(*held); };
  }
  // The test passes the index of a live slot with generation 0. The slot is in use, but the handle
  // does not match its object, so the owner counts as removed although nothing was destroyed.
  static Undo OrphanTask(RoutineScheduler& s, ObjectHandle gone) {
    RoutineTask& t = FirstTask(s);
    const ObjectHandle was = t.ownerHandle;
    t.ownerHandle = gone;
    return [&t, was] { t.ownerHandle = was; };
  }

  // ---- tween records ----
  static TweenRecord& Rec(const TweenManager& m, uint32_t i) {
    // The high bits of the index choose the chunk and the low bits the place within it, which
    // relies on the chunk size being a power of two. With a shift of 8, for example, index 300
    // would be chunk 1, place 44. The manager may be const because the records lie behind the
    // pointers in `chunks_`.
    return m.chunks_[i >> TweenManager::kChunkShift][i & (TweenManager::kChunkSize - 1)];
  }
  static uint32_t Find(const TweenManager& m, TweenKind kind) {
    // The search starts at 1 so that a result of 0 can mean "none". The alive flag matters because
    // a slot no longer in use may still carry the kind of its last tween. With several matches the
    // lowest index wins.
    for (uint32_t i = 1; i < m.slotCount_; ++i)
      if (Rec(m, i).kind == kind && (Rec(m, i).flags & kFlagAlive)) return i;
    return 0;
  }
  static Undo MiscountActive(TweenManager& m) {
    // The fixture has three tweens playing, so the count becomes 4, the number in the expected
    // line.
    ++m.active_;
    return [&m] { --m.active_; };
  }
  static Undo FreePlayingRecord(TweenManager& m, uint32_t i) {
    m.freeSlots_.push_back(i);
    return [&m] { m.freeSlots_.pop_back(); };
  }
  static Undo Unlist(TweenManager& m, uint32_t i) {
    // `list` counts from 1 and 0 means "in no list", hence the minus one. The record must be in a
    // list: with 0 the index would be out of range. A tween inside a sequence therefore does not
    // qualify.
    auto& list = m.lists_[Rec(m, i).list - 1];
    // The place is kept as an offset because `erase` invalidates iterators from that point on.
    // Inserting at the same offset restores the old order as well as the membership.
    const auto at = std::find(list.begin(), list.end(), i) - list.begin();
    const uint8_t was = Rec(m, i).list;
    list.erase(list.begin() + at);
    Rec(m, i).list = 0;
    return [&m, &list, i, at, was] {
      list.insert(list.begin() + at, i);
      Rec(m, i).list = was;
    };
  }
  static Undo ChildForgetsSequence(TweenManager& m, uint32_t sequence) {
    // The sequence must have at least one child. It still lists that child after the break; only
    // the link back is lost, and the undo sets it to the sequence that listed it.
    TweenRecord& child = Rec(m, Rec(m, sequence).firstChild);
    child.parent = 0;
    return [&child, sequence] { child.parent = sequence; };
  }
  static uint32_t FirstCallback(const TweenManager& m, uint32_t i) { return Rec(m, i).firstCallback; }
  static Undo FreeUsedCallback(TweenManager& m, uint32_t i) {
    // The node stays linked from the record while it is also on the free list. The record must
    // have a callback, which the fixture's delayed call does.
    m.freeNodes_.push_back(Rec(m, i).firstCallback);
    return [&m] { m.freeNodes_.pop_back(); };
  }
};

}  // namespace detail

namespace {

using detail::FaultInjection;
using detail::TweenKind;

// A small sound engine: Root/Child with a waiting routine, a plain tween and a sequence holding a call.
class ValidateFaults : public ::testing::Test {
 public:  // the cases below reach the fixture's parts
  void SetUp() override {
    root = engine.CreateObject("Root");
    child = engine.CreateObject("Child", &root->GetTransform());
    child->AddComponent<Waiter>();
    // One frame later three records are alive: this tween, the sequence, and the delayed call
    // inside it, which has kind `None`. Their times, 5 s and 1 s, are long against a frame of 1/60
    // s, so none has ended when the cases look them up.
    TweenFloat(root, [this] { return value; }, [this](float v) { value = v; }, 1.f, 5.f);
    Tween sequence = TweenSequence();
    sequence.Append(DelayedCall(root, 1.f, [] {}));
    engine.Frame(1.0 / 60);
    tweens = &engine.System<TweenManager>();
    plain = FaultInjection::Find(*tweens, TweenKind::Float);
    seq = FaultInjection::Find(*tweens, TweenKind::Sequence);
    call = FaultInjection::Find(*tweens, TweenKind::None);
    // `Find` gives 0 when nothing matches, so a missing record stops the test here instead of
    // being used as an index.
    ASSERT_TRUE(plain && seq && call);
    // Both checks have to be silent before anything is broken, or a later report could not be
    // blamed on the break.
    ASSERT_EQ(engine.Validate(), "");
    ASSERT_EQ(HandleTable::Validate(), "");
  }

  Engine engine;
  // These pointers are borrowed: the engine owns the objects and the tween manager.
  SceneObject* root = nullptr;
  SceneObject* child = nullptr;
  TweenManager* tweens = nullptr;
  uint32_t plain = 0, seq = 0, call = 0;
  float value = 0;
};

// The expected line is a function because slot numbers, record numbers and routine ids are known
// only once the fixture has run.
struct Case {
  const char* name;
  std::function<FaultInjection::Undo(ValidateFaults&)> breakIt;
  std::function<std::string(ValidateFaults&)> line;  // expected, whole, read while broken
  bool handleTable = false;                           // read by HandleTable::Validate, else Engine::Validate
};

TEST_F(ValidateFaults, EachBrokenStructureIsReportedInOneClearLine) {
  const std::vector<Case> cases = {
      {"a child naming no parent", [](auto& f) { return FaultInjection::ForgetParent(*f.child); },
       [](auto&) { return std::string("'Child': names another parent than the one holding it"); }},
      {"an object naming another scene",
       [](auto& f) { return FaultInjection::NameScene(*f.root, &f.engine.PersistentScene()); },
       [](auto&) { return std::string("'Root': names another scene than the one holding it"); }},
      {"an object held twice", [](auto& f) { return FaultInjection::HoldTwice(*f.root, *f.child); },
       [](auto&) { return std::string("'Root/Child': reached twice"); }},
      {"a live slot on the free list",
       [](auto& f) { return FaultInjection::FreeLiveSlot(f.root->Handle().index); },
       [](auto& f) { return "handle table: slot " + std::to_string(f.root->Handle().index) + " is free and holds an object"; },
       true},
      {"a wrong live count", [](auto&) { return FaultInjection::MiscountLive(); },
       [](auto&) {
         // The count is read while it is one too high, so the number of slots really live is one
         // less than `LiveCount()`.
         return "handle table: " + std::to_string(HandleTable::LiveCount() - 1) + " live slots but a live count of " +
                std::to_string(HandleTable::LiveCount());
       },
       true},
      {"a slot whose object carries another generation",
       [](auto& f) { return FaultInjection::BumpGeneration(f.child->Handle().index); },
       [](auto& f) {
         return "handle table: slot " + std::to_string(f.child->Handle().index) +
                " holds an object whose handle names another slot or generation";
       },
       true},
      {"a routine id never issued", [](auto& f) { return FaultInjection::IdNeverIssued(f.engine.Routines()); },
       [](auto& f) {
         // The line is built after the break, so it shows the false id and not the one the routine
         // was given.
         return "routine " + std::to_string(FaultInjection::FirstTask(f.engine.Routines()).id) + ": an id never issued";
       }},
      {"a waiting routine without its coroutine",
       [](auto& f) { return FaultInjection::DropCoroutine(f.engine.Routines()); },
       [](auto& f) {
         return "routine " + std::to_string(FaultInjection::FirstTask(f.engine.Routines()).id) + ": waits with no coroutine";
       }},
      {"a routine of a removed behaviour",
       [](auto& f) { return FaultInjection::OrphanTask(f.engine.Routines(), ObjectHandle{f.root->Handle().index, 0}); },
       [](auto& f) {
         return "routine " + std::to_string(FaultInjection::FirstTask(f.engine.Routines()).id) +
                ": waits for a removed behaviour";
       }},
      {"a wrong active tween count", [](auto& f) { return FaultInjection::MiscountActive(*f.tweens); },
       [](auto&) { return std::string("TweenManager: 3 tweens play but the active count is 4"); }},
      {"a playing tween on the free list",
       [](auto& f) { return FaultInjection::FreePlayingRecord(*f.tweens, f.plain); },
       [](auto& f) { return "TweenManager: tween record " + std::to_string(f.plain) + " is free and playing"; }},
      {"a playing tween in no list", [](auto& f) { return FaultInjection::Unlist(*f.tweens, f.plain); },
       [](auto& f) {
         return "TweenManager: tween record " + std::to_string(f.plain) +
                " plays in no list and no sequence, so it never updates";
       }},
      {"a child forgetting its sequence",
       [](auto& f) { return FaultInjection::ChildForgetsSequence(*f.tweens, f.seq); },
       [](auto& f) {
         // `f.call` is the only child of the sequence, and so the one whose parent link was
         // cleared.
         return "TweenManager: tween record " + std::to_string(f.seq) + " lists child tween record " +
                std::to_string(f.call) + ", which names another sequence";
       }},
      {"a used callback on the free list",
       [](auto& f) { return FaultInjection::FreeUsedCallback(*f.tweens, f.call); },
       [](auto& f) {
         return "TweenManager: callback node " + std::to_string(FaultInjection::FirstCallback(*f.tweens, f.call)) +
                " is free and used by tween record " + std::to_string(f.call);
       }},
  };
  // All cases share one engine, so each undo must restore it fully before the next break.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjection::Undo undo = c.breakIt(*this);
    const std::string expected = c.line(*this);
    const std::string report = c.handleTable ? HandleTable::Validate() : engine.Validate();
    // The undo runs before the expectations. The report is already a string by then, and a failing
    // expectation cannot leave the engine broken for the next case.
    undo();
    // Looking for the newline as well makes sure the line ends where the expected text does and
    // carries nothing more.
    EXPECT_NE(report.find(expected + "\n"), std::string::npos) << report;
    // The first line is the fault itself, not a consequence of it.
    EXPECT_EQ(report.substr(0, report.find('\n')), expected) << report;
    // Silence from both checks shows that the undo worked, whichever of them read the fault.
    EXPECT_EQ(engine.Validate(), "");
    EXPECT_EQ(HandleTable::Validate(), "");
  }
}

TEST_F(ValidateFaults, TweenRecordsStaySoundThroughEndsRecyclingAndKills) {
  for (int frame = 0; frame < 400; ++frame) {
    // Tweens start at frames 0, 50, 100 and 150 and last 0.5 s, or 30 frames. Three run to their
    // end. The one from frame 100 is 20 frames in when the kill at frame 120 cuts it short.
    if (frame % 50 == 0 && frame < 200) TweenFloat(root, [this] { return value; }, [this](float v) { value = v; }, 2.f, 0.5f);
    if (frame == 120) KillTweensOf(root);
    // This takes the child and its waiting routine along with the root. Another 200 frames then
    // show that nothing left behind upsets the checks.
    if (frame == 200) engine.DestroyNow(root);
    engine.Frame(1.0 / 60);
    // Checking after each frame pins a fault to the frame that caused it.
    ASSERT_EQ(engine.Validate(), "") << "frame " << frame;
  }
}

}  // namespace
}  // namespace sk
