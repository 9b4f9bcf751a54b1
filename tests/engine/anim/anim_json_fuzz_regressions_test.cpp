// Inputs the fuzzer found in animation files, kept as cases: member and state names holding line breaks
// (an escaped "\n" in the file) are quoted in the error, and the error still is one line naming the file.
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_graph.h"
#include "engine/serial/json.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

TEST(AnimJsonFuzzRegressions, NamesWithLineBreaksGiveOneErrorLine) {
  struct Case {
    const char* text;
    bool graph;
  };
  const Case cases[] = {
      {R"({"lengt\nh": 1})", false},
      {R"({"length": 1, "tracks": [{"path": "Body", "property": "posi\ntion", "keys": [[0, [0, 0, 0]]]}]})", false},
      {R"({"states": [{"name": "A", "transitions": [{"to": "B\nC"}]}]})", true},
      {R"({"defaultState": "Id\r\nle", "states": [{"name": "Idle"}]})", true},
      {R"({"states": [{"nam\ne": "A"}]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const Json j = Json::parse(c.text);
    if (c.graph) {
      EXPECT_EQ(AnimationGraph::FromJson(j, "anim/odd.json", nullptr, error), nullptr);
    } else {
      EXPECT_EQ(AnimationClip::FromJson(j, "anim/odd.json", error), nullptr);
    }
    EXPECT_EQ(error.rfind("anim/odd.json: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find('\r'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sk
