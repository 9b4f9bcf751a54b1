// Reading animation graphs: the structure from a file, clips by path, and bad graphs refused with the file,
// the field and the reason.
#include "engine/anim/anim_assets.h"
#include "engine/anim/animation_graph.h"
#include "engine/serial/json.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Points the asset loader at the fixture folder for one test. The root and the loaded assets are
// shared by the whole process, so both are put back or emptied afterwards, or later tests would
// look for their files in the wrong folder.
class AnimationGraphFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = Assets::Root();
    Assets::SetRoot(SK_TEST_FIXTURES_DIR "/anim");
    // Emptied after the root changes, so that nothing loaded under another root can answer for a
    // fixture of the same name.
    Assets::Clear();
  }
  void TearDown() override {
    Assets::SetRoot(savedRoot_);
    Assets::Clear();
  }
  std::string savedRoot_;
};

TEST_F(AnimationGraphFiles, ReadsParametersStatesTransitionsAndSharedClips) {
  std::string error;
  auto g = Assets::Load<AnimationGraph>("conditions", &error);
  ASSERT_TRUE(g) << error;
  EXPECT_EQ(g->parameters.size(), 7u);
  // FindParam and FindState turn a name into an index into the graph's own vectors; defaultState
  // and a transition's `to` are such indexes too, so names are only needed for looking things up.
  EXPECT_EQ(g->parameters[g->FindParam("go")].type, AnimParamType::Trigger);
  EXPECT_EQ(g->parameters[g->FindParam("speed")].type, AnimParamType::Float);
  EXPECT_EQ(g->states[g->defaultState].name, "Idle");
  const AnimState& idle = g->states[g->FindState("Idle")];
  // ASSERT rather than EXPECT, because the next line indexes into the list.
  ASSERT_EQ(idle.transitions.size(), 8u);
  EXPECT_EQ(g->states[idle.transitions[0].to].name, "Go");
  EXPECT_TRUE(idle.loop);  // from the clip
  EXPECT_FLOAT_EQ(g->states[g->FindState("Walk")].speed, 2.f);
  ASSERT_EQ(g->anyState.size(), 1u);
  EXPECT_EQ(g->states[g->anyState[0].to].name, "Agony");
  // The same clip file is loaded once, and so is the graph.
  EXPECT_EQ(g->states[g->FindState("Go")].clip, g->states[g->FindState("Agony")].clip);
  // The name with its extension finds the object loaded without it: the pointers are equal, so
  // ".json" is added before the lookup, and the graph's own name carries it as well.
  EXPECT_EQ(Assets::Load<AnimationGraph>("conditions.json"), g);
  EXPECT_EQ(g->name, "conditions.json");
  // Track paths are listed once for the whole graph.
  EXPECT_EQ(g->paths, std::vector<std::string>{"Body"});
}

TEST_F(AnimationGraphFiles, FileProblemsAreOneLineWithTheFile) {
  struct Case {
    const char* path;
    const char* message;
  };
  // Paths are given with and without the extension, while the messages always show it. A fault in
  // a clip is reported through the graph that refers to it: graph file, field, clip file, reason.
  // The last path is refused for its "..", although the root folder is itself called anim and the
  // path would lead straight back into it.
  const Case cases[] = {
      {"no_such_graph", "no_such_graph.json: the file cannot be opened"},
      {"broken_syntax.json", "broken_syntax.json: line 3"},
      {"bad_clip_ref", "bad_clip_ref.json: states[0].clip: clips/not_there.json: the file cannot be opened"},
      {"clip_outside", "clip_outside.json: states[0].clip: the path '../anim/clips/idle.json' leaves the assets folder"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Assets::Load<AnimationGraph>(c.path, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// Each case goes through FromJson without touching the asset folder, so these tests need no
// fixture. Syntax errors are outside their scope, as Json::parse would throw before the graph is
// read.
TEST(AnimationGraph, BadGraphsNameTheFieldAndTheReason) {
  struct Bad {
    const char* json;
    const char* message;
  };
  // One parameter of each type, so that a condition case can name the type it needs by a single
  // letter and "x" stays free as the unknown one.
  const char* params = R"("parameters": [{"name": "b", "type": "bool"}, {"name": "i", "type": "int"},
                                         {"name": "f", "type": "float"}, {"name": "t", "type": "trigger"}])";
  // Puts the shared parameters in front of a case's own members and closes the object: `"states":
  // [...]` becomes `{"parameters": [...], "states": [...]}`.
  auto with = [&](const std::string& rest) { return "{" + std::string(params) + ", " + rest + "}"; };
  // Pairs of graph and expected part of the error; std::string because `with` builds its text at
  // run time. The condition cases show what each type asks for: a bool needs an op, an int needs
  // an op and a whole value, a float takes only Greater or Less, and a trigger takes no value. A
  // transition must have conditions or an exit time, but under anyState an exit time is not even a
  // known member.
  const std::string bad[][2] = {
      {R"({"states": []})", "g.json: states: a graph needs at least one state"},
      {R"({"parameters": []})", "g.json: missing 'states'"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: the state 'A' is declared twice"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "B", "conditions": [{"param": "t"}]}]}])"),
       "states[0].transitions[0].to: unknown state 'B'"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "x"}]}]}])"),
       "states[0].transitions[0].conditions[0].param: unknown parameter 'x'"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "f", "op": "Equals", "value": 1}]}]}])"),
       "'Equals' does not apply to the float parameter 'f' (one of: Greater, Less)"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "b"}]}]}])"),
       "missing 'op' for the bool parameter 'b'"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "i", "op": "Less"}]}]}])"),
       "missing 'value' for the condition on 'i'"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "i", "op": "Less", "value": 1.5}]}]}])"),
       "conditions[0].value: expected a whole number"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "t", "value": 1}]}]}])"),
       "a trigger condition takes no value"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A"}]}])"),
       "states[0].transitions[0]: a transition needs conditions or an exit time"},
      {with(R"("states": [{"name": "A"}], "anyState": [{"to": "A", "exitTime": 0.5}])"),
       "anyState[0]: unknown member 'exitTime'"},
      {with(R"("states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1, "duration": -1}]}])"),
       "states[0].transitions[0].duration: the duration cannot be negative"},
      {with(R"("states": [{"name": "A", "speed": -2}])"), "states[0].speed: the speed cannot be negative"},
      {R"({"states": [{"name": "A"}], "defaultState": "Z"})", "defaultState: unknown state 'Z'"},
      {R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})",
       "parameters[0].type: unknown type 'vector'"},
      {R"({"parameters": [{"name": "p", "type": "int", "default": true}], "states": [{"name": "A"}]})",
       "parameters[0].default: expected a whole number"},
      {R"({"parameters": [{"name": "p", "type": "int"}, {"name": "p", "type": "bool"}], "states": [{"name": "A"}]})",
       "parameters[1]: the parameter 'p' is declared twice"},
      {R"({"states": [{"name": "A", "clip": {"length": -1}}]})", "states[0].clip.length: the length must be more than 0"},
      {R"({"states": [{"name": "A", "clip": "walk.json"}]})", "states[0].clip: clips by path cannot be loaded here"},
      {R"({"states": [{"name": "A"}], "layers": []})", "g.json: unknown member 'layers'"},
  };
  for (const auto& b : bad) {
    std::string error;
    // The null argument leaves the reader with no way to load clips by path, which is what the
    // "walk.json" case relies on; the inline clip with the bad length is still read and checked.
    EXPECT_FALSE(AnimationGraph::FromJson(Json::parse(b[0]), "g.json", nullptr, error)) << b[0];
    EXPECT_NE(error.find(b[1]), std::string::npos) << "got: " << error << "\nwanted: " << b[1];
  }
}

TEST(AnimationGraph, DefaultsAndInlineClips) {
  std::string error;
  // Inline clips need no loader, so null is enough here for a graph that is accepted.
  auto g = AnimationGraph::FromJson(Json::parse(R"({
      "parameters": [{"name": "n", "type": "int", "default": 4}, {"name": "on", "type": "bool", "default": true}],
      "states": [{"name": "First", "clip": {"length": 2, "loop": true, "tracks": [
                   {"path": "", "property": "position", "keys": [[0, [0, 0, 0]]]},
                   {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]]]}]}},
                 {"name": "Second", "clip": {"length": 1, "loop": true}, "loop": false}]})"),
                                    "g.json", nullptr, error);
  ASSERT_TRUE(g) << error;
  // No "defaultState" is given, so the first state is taken.
  EXPECT_EQ(g->defaultState, 0);
  EXPECT_EQ(g->parameters[0].defaultValue, 4);
  // Defaults of every type are kept as numbers; true becomes 1.
  EXPECT_EQ(g->parameters[1].defaultValue, 1);
  EXPECT_FLOAT_EQ(g->states[0].Length(), 2.f);
  EXPECT_FALSE(g->states[1].loop);  // the state overrides its clip
  // The root tracks are those with an empty path, held as an index into the clip's tracks, or -1
  // for none. The position track has the path "" and is found at 0; the rotation track belongs to
  // "Arm", so it does not count as the root's.
  EXPECT_EQ(g->states[0].rootPositionTrack, 0);
  EXPECT_EQ(g->states[0].rootRotationTrack, -1);
  // The root's empty path is listed like any other. The extra parentheses keep the macro from
  // splitting its arguments at the comma inside the braces.
  EXPECT_EQ(g->paths, (std::vector<std::string>{"", "Arm"}));
}

}  // namespace
}  // namespace sk
