// Animator state machine: transitions by each kind of condition, any-state transitions, exit times, trigger
// consumption, playing a state at a normalised time, speeds, unknown names, and the graph as a field.
#include "tests/engine/anim/animator_test_util.h"

#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"

namespace sk::anim_test {
namespace {

// Each case builds its own rig and destroys it at the end, because parameters, pending triggers
// and the current state live in the animator and would decide the next case otherwise. The
// expected state is checked twice: right after the setter it must still be Idle, and one frame
// later it must be the case's state.
TEST_F(AnimatorTest, TransitionsTakeEachKindOfCondition) {
  struct Case {
    const char* what;
    std::function<void(Animator&)> set;
    const char* state;
  };
  // The rows at a threshold pin down strictness: level 5 and speed 0.5 stay in Idle, while 6 and
  // 0.75 leave it. The last two rows make two conditions true at once, so the order of the
  // transitions decides the result.
  const Case cases[] = {
      {"trigger", [](Animator& a) { a.SetTrigger("go"); }, "Go"},
      {"bool true", [](Animator& a) { a.SetBool("walking", true); }, "Walk"},
      {"int equals", [](Animator& a) { a.SetInteger("attackType", 2); }, "EqualsTwo"},
      {"int equals, another value", [](Animator& a) { a.SetInteger("attackType", 1); }, "Idle"},
      {"int greater", [](Animator& a) { a.SetInteger("level", 6); }, "Greater"},
      {"int greater is strict", [](Animator& a) { a.SetInteger("level", 5); }, "Idle"},
      {"int less", [](Animator& a) { a.SetInteger("level", -6); }, "Less"},
      {"int not equals", [](Animator& a) { a.SetInteger("mode", 3); }, "NotEquals"},
      {"float greater", [](Animator& a) { a.SetFloat("speed", 0.75f); }, "Fast"},
      {"float greater is strict", [](Animator& a) { a.SetFloat("speed", 0.5f); }, "Idle"},
      {"float less", [](Animator& a) { a.SetFloat("speed", -1.f); }, "Slow"},
      {"any state", [](Animator& a) { a.SetTrigger("burn"); }, "Agony"},
      {"any state comes before the state's own",
       [](Animator& a) {
         // Either trigger alone would cause a transition, as the rows above show, so ending in
         // Agony proves that any-state transitions are tried first.
         a.SetTrigger("go");
         a.SetTrigger("burn");
       },
       "Agony"},
      {"the state's transitions in list order",
       [](Animator& a) {
         // The integer is set before the bool, yet Walk wins over EqualsTwo: what counts is the
         // order of the transitions in the state, not the order in which the parameters were set.
         a.SetInteger("attackType", 2);
         a.SetBool("walking", true);
       },
       "Walk"},
  };
  for (const Case& c : cases) {
    // The capture starts before Make, so the check for zero warnings covers loading the graph as
    // well as setting the parameter and stepping.
    LogCapture log;
    Animator* a = Make("conditions");
    // Two frames on default parameter values must not leave Idle. Without this check, a condition
    // that already holds by default would make its row pass for the wrong reason.
    Step(2);
    ASSERT_EQ(a->CurrentStateName(), "Idle") << c.what;
    c.set(*a);
    EXPECT_EQ(a->CurrentStateName(), "Idle") << c.what << ": transitions wait for the animator step";
    Step(1);
    EXPECT_EQ(a->CurrentStateName(), c.state) << c.what;
    EXPECT_TRUE(a->IsInState(c.state)) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << c.what;
    DestroyNow(&a->GetObject());
  }
}

// The getters are read before any frame runs, so a value has to be stored by the setter itself and
// not by the next step.
TEST_F(AnimatorTest, BoolTransitionsGoBothWaysAndValuesReadBack) {
  Animator* a = Make("conditions");
  a->SetBool("walking", true);
  a->SetInteger("level", 3);
  a->SetFloat("speed", 0.25f);
  EXPECT_TRUE(a->GetBool("walking"));
  EXPECT_EQ(a->GetInteger("level"), 3);
  EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.25f);
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Walk");
  // A trigger is used up by its transition but a bool is not. With walking still true, these
  // frames check that Walk neither falls back to Idle nor moves elsewhere.
  Step(5);
  EXPECT_EQ(a->CurrentStateName(), "Walk") << "a bool stays true: no re-entry, no way back";
  a->SetBool("walking", false);
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
}

// The parts below build on each other: one animator is carried from state to state, and a trigger
// left set in one part is used by the next.
TEST_F(AnimatorTest, TriggersStayUntilATransitionUsesThem) {
  Animator* a = Make("conditions");
  a->SetTrigger("go");
  EXPECT_TRUE(a->IsTriggerSet("go"));
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Go");
  EXPECT_FALSE(a->IsTriggerSet("go")) << "consumed by the transition";

  a->SetTrigger("go");  // nothing in "Go" uses it
  Step(10);
  EXPECT_TRUE(a->IsTriggerSet("go"));
  // Play changes the state at once and leaves pending triggers alone. The "go" set ten frames
  // earlier therefore takes the Idle to Go transition in the very next step.
  a->Play("Idle");
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Go") << "the waiting trigger is used once a transition wants it";
  EXPECT_FALSE(a->IsTriggerSet("go"));

  a->Play("Idle");
  // Set and reset happen between two steps, so no transition gets to see the trigger.
  a->SetTrigger("go");
  a->ResetTrigger("go");
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Idle");

  // An any-state transition does not re-enter its own destination: the trigger waits, time goes on.
  a->SetTrigger("burn");
  Step(1);
  ASSERT_EQ(a->CurrentStateName(), "Agony");
  // Lets the time in Agony grow well beyond one frame. If the second "burn" restarted the state,
  // the time would fall below this reading and the comparison after the next step would fail.
  Step(12);
  float before = a->NormalizedTime();
  a->SetTrigger("burn");
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Agony");
  EXPECT_GT(a->NormalizedTime(), before);
  EXPECT_TRUE(a->IsTriggerSet("burn"));
}

// A state can have an exit time, a condition, or both, and it is left only when what it has is
// satisfied. The two frame counts bracket the moment of leaving: the first must end just before
// it, the second just after.
TEST_F(AnimatorTest, ExitTimesWaitForThePlayedFraction) {
  struct Case {
    const char* what;
    const char* state;
    float from;         // normalised start
    bool ready;         // the bool condition of the looping state's exit
    // Step turns this into a time scale of dt * 60, so 1/60 runs at normal speed and 0.7 advances
    // the animator by 0.7 s in a single frame.
    double dt;          // scaled seconds per frame
    int framesBefore;   // still in the state after these frames
    int framesAfter;    // left it after these more frames
    const char* next;
  };
  // The one-shot is still playing after 58 frames (0.967 s) and gone after 62 (1.033 s). In the
  // wrap row, 0.4 plus 0.7 s on a one-second clip gives 1.1, which wraps to 0.1: looking at the
  // wrapped position alone would miss that the exit fraction was passed on the way. Starting at
  // 0.7 leaves on the first frame, although the fraction is not crossed during it.
  const Case cases[] = {
      {"exit at the end of a one-shot", "Once", 0, false, 1.0 / 60, 58, 4, "After"},
      {"looping: waits for the exit fraction", "Looping", 0.2f, true, 1.0 / 60, 15, 4, "Done"},
      {"looping: past the fraction already", "Looping", 0.7f, true, 1.0 / 60, 0, 1, "Done"},
      {"looping: a frame that crosses the fraction over the wrap", "Looping", 0.4f, true, 0.7, 0, 1, "Done"},
      {"looping: the condition still counts", "Looping", 0.2f, false, 1.0 / 60, 120, 0, "Looping"},
  };
  for (const Case& c : cases) {
    Animator* a = Make("exit_times");
    // Play and the bool are both in place before the first frame, so the first exit check already
    // sees the start position and the condition of the case.
    a->Play(c.state, c.from);
    a->SetBool("ready", c.ready);
    // With a count of 0 no frame runs, and the check below then only confirms that Play entered
    // the state.
    Step(c.framesBefore, c.dt);
    EXPECT_EQ(a->CurrentStateName(), c.state) << c.what;
    Step(c.framesAfter, c.dt);
    EXPECT_EQ(a->CurrentStateName(), c.next) << c.what;
    DestroyNow(&a->GetObject());
  }
}

// Play takes effect in two stages: the state name and the normalised time change immediately,
// while the pose is written by the next frame. The checks before and after Step follow that split.
TEST_F(AnimatorTest, PlayJumpsToANormalisedTime) {
  struct Case {
    const char* state;
    float normalized;
    const char* what;
    std::function<float(Animator*)> read;
    float expected;
  };
  // The frame that writes the pose also advances time, so the expected values lie one frame past
  // the time given to Play, except where a one-shot has already ended.
  const float dt = 1.f / 60;
  auto bodyX = [](Animator* a) { return Child(a, "Body").LocalPosition().x; };       // "Go": x = clip time
  auto bodyScaleY = [](Animator* a) { return Child(a, "Body").LocalScale().y; };   // "Idle": 1 -> 1.1 -> 1
  // The wrapped Idle row: 1.25 becomes 0.25, one frame makes it 0.2667, and the scale climbs by
  // 0.1 over the first half second, so y = 1 + 0.1 * 0.2667 / 0.5 = 1.0533.
  const Case cases[] = {
      {"Go", 0.5f, "from the middle", bodyX, 0.5f + dt},
      {"Go", 0, "from the start", bodyX, dt},
      {"Go", 2.0f, "a one-shot played past its end holds the last pose", bodyX, 1},
      {"Idle", 1.25f, "a looping state wraps", bodyScaleY, 1 + 0.1f * (0.25f + dt) / 0.5f},
  };
  for (const Case& c : cases) {
    Animator* a = Make("conditions");
    // Runs Idle for a few frames first, so that Play has to replace a state in progress. For the
    // Idle row it also shows that playing the current state again moves its time.
    Step(3);
    a->Play(c.state, c.normalized);
    EXPECT_EQ(a->CurrentStateName(), c.state) << c.what;
    // The time reads back exactly as given, 2.0 and 1.25 included: neither the end of a one-shot
    // nor the loop reduces it here. Wrapping and holding show up in the pose.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), c.normalized) << c.what;
    Step(1);
    EXPECT_NEAR(c.read(a), c.expected, 1e-4f) << c.what;
    DestroyNow(&a->GetObject());
  }
}

// Both clips last one second at speed 1, so the normalised time after 30 frames is 0.5 * animator
// speed * state speed.
TEST_F(AnimatorTest, SpeedsOfTheAnimatorAndTheStateMultiply) {
  struct Case {
    float animatorSpeed;
    bool walking;  // "Walk" (speed 2) is held by the bool, "Idle" (speed 1) by its absence
    const char* state;
    float normalizedAfterHalfASecond;
  };
  // Walk at animator speed 0.5 gives 0.5 * 0.5 * 2 = 0.5, the same as Idle at 1. A negative
  // animator speed does not run time backwards from the start: it stays at 0.
  const Case cases[] = {{1, false, "Idle", 0.5f},
                        {2, false, "Idle", 1.0f},
                        {1, true, "Walk", 1.0f},
                        {0.5f, true, "Walk", 0.5f},
                        {-1, false, "Idle", 0}};
  for (const Case& c : cases) {
    Animator* a = Make("conditions");
    a->SetSpeed(c.animatorSpeed);
    // The bool has to match the state being played, or the first frame would take the transition
    // between Idle and Walk and restart the time.
    a->SetBool("walking", c.walking);
    a->Play(c.state);
    Step(30);
    EXPECT_EQ(a->CurrentStateName(), c.state);
    EXPECT_NEAR(a->NormalizedTime(), c.normalizedAfterHalfASecond, 1e-4f) << c.state << " x" << c.animatorSpeed;
    DestroyNow(&a->GetObject());
  }
}

// Unknown parameters, parameters of another type and unknown states are reported and otherwise
// ignored, and getters return false or 0. The cases share one animator because none of these calls
// may change it, which the end of the test verifies.
TEST_F(AnimatorTest, UnknownNamesWarnWithTheObjectAndTheName) {
  Animator* a = Make("conditions");
  struct Case {
    std::function<void(Animator&)> call;
    const char* warning;
  };
  const Case cases[] = {
      {[](Animator& x) { x.SetBool("nope", true); }, "object 'Rig': animator has no parameter 'nope'"},
      {[](Animator& x) { x.SetTrigger("jump"); }, "object 'Rig': animator has no parameter 'jump'"},
      {[](Animator& x) { x.ResetTrigger("jump"); }, "has no parameter 'jump'"},
      {[](Animator& x) { x.SetInteger("lvl", 1); }, "has no parameter 'lvl'"},
      {[](Animator& x) { x.SetFloat("spd", 1); }, "has no parameter 'spd'"},
      {[](Animator& x) { EXPECT_FALSE(x.GetBool("nope")); }, "has no parameter 'nope'"},
      {[](Animator& x) { EXPECT_EQ(x.GetInteger("nope"), 0); }, "has no parameter 'nope'"},
      {[](Animator& x) { EXPECT_EQ(x.GetFloat("nope"), 0.f); }, "has no parameter 'nope'"},
      {[](Animator& x) { x.SetBool("go", true); }, "parameter 'go' is of type trigger, not bool"},
      {[](Animator& x) { x.SetTrigger("walking"); }, "parameter 'walking' is of type bool, not trigger"},
      {[](Animator& x) { x.SetInteger("speed", 2); }, "parameter 'speed' is of type float, not int"},
      {[](Animator& x) { x.Play("Flying"); }, "object 'Rig': animator has no state 'Flying'"},
      {[](Animator& x) { EXPECT_FALSE(x.IsInState("Flyng")); }, "has no state 'Flyng'"},
  };
  for (const Case& c : cases) {
    // A capture per case keeps the count of one meaningful: a call that warned twice, or an
    // earlier case's warning, would show.
    LogCapture log;
    c.call(*a);
    EXPECT_TRUE(log.Contains(c.warning, LogLevel::Warning)) << c.warning;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << c.warning;
  }
  // A refused call must not convert its value. Had SetInteger stored 2 in the float "speed", this
  // step would go to Fast, and a trigger call accepted for "walking" would lead to Walk.
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("walking"));
}

// The animator is first filled from JSON while its object is outside the engine, then adopted,
// copied and disabled. Configuration must survive all of this, while the running state belongs to
// one instance.
TEST_F(AnimatorTest, TheGraphComesFromTheFieldAndSurvivesCopiesAndDisabling) {
  auto built = SceneObject::CreateDetached("Crab");
  built->AddChild(SceneObject::CreateDetached("Body"));
  Animator* detached = built->AddComponent<Animator>();
  FieldLister fields;
  detached->Reflect(fields);
  LoadContext ctx;
  LoadFields(fields, Json::parse(R"({"_graph": "conditions", "_applyRootMotion": true, "_speed": 2})"), ctx);
  // A graph field naming a file that is not there is an error of that field.
  FieldLister again;
  detached->Reflect(again);
  // The failing load gets its own context, because the field path is read from it after the
  // exception and the other context is used again below.
  LoadContext bad;
  try {
    LoadFields(again, Json::parse(R"({"_graph": "no_such_graph"})"), bad);
    ADD_FAILURE() << "a missing graph file was accepted";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_graph.json"), std::string::npos) << e.what();
    EXPECT_EQ(bad.FieldPath(), "_graph");
  }
  // This load names only the graph. The root motion flag and the speed checked further down still
  // come from the first load, so fields absent from the JSON keep their values.
  LoadFields(again, Json::parse(R"({"_graph": "conditions"})"), ctx);
  // Adopt takes over ownership of the tree, so from here on the object is reached through the
  // pointer it returns.
  SceneObject* crab = engine_->Adopt(std::move(built));
  Animator* a = crab->GetComponent<Animator>();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_TRUE(a->ApplyRootMotion());
  EXPECT_EQ(a->Speed(), 2.f);

  a->SetBool("walking", true);
  Step(1);
  // The original is in Walk with "walking" set at this point, so a copy that took over runtime
  // state would not be in Idle.
  Animator* copy = Instantiate(*a);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GraphPath(), "conditions");
  EXPECT_EQ(copy->CurrentStateName(), "Idle") << "a copy starts afresh from the fields";
  EXPECT_EQ(copy->Graph(), a->Graph()) << "the graph file is shared";

  // State and parameters are kept while disabled, and a disabled animator does not advance.
  float t = a->NormalizedTime();
  a->SetEnabled(false);
  Step(10);
  EXPECT_FLOAT_EQ(a->NormalizedTime(), t);
  // Enabling again must resume rather than restart: the state is checked before another frame
  // runs, and the time has to continue from t afterwards.
  a->SetEnabled(true);
  EXPECT_EQ(a->CurrentStateName(), "Walk");
  EXPECT_TRUE(a->GetBool("walking"));
  Step(1);
  EXPECT_GT(a->NormalizedTime(), t);
}

// A failed load returns false and logs an error with the object's name and the file, but the
// component stays usable: setters warn, frames pass, and the state name is empty with the time at
// 0.
TEST_F(AnimatorTest, AGraphThatDoesNotLoadLeavesAnInertAnimator) {
  LogCapture log;
  SceneObject* o = engine_->CreateObject("Gull");
  Animator* a = o->AddComponent<Animator>();
  EXPECT_FALSE(a->SetGraphPath("missing_graph"));
  EXPECT_TRUE(log.Contains("object 'Gull': animator graph: missing_graph.json: the file cannot be opened", LogLevel::Error));
  // With no graph loaded there are no parameters to find, so this takes the same warning path as a
  // misspelt name.
  a->SetTrigger("attack");
  a->Play("Fly");
  EXPECT_TRUE(log.Contains("object 'Gull': animator has no parameter 'attack'", LogLevel::Warning));
  Step(3);
  EXPECT_EQ(a->CurrentStateName(), "");
  EXPECT_EQ(a->NormalizedTime(), 0.f);
}

}  // namespace
}  // namespace sk::anim_test
