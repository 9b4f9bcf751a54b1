// Clip sampling (linear vectors, Euler angles per component, stepped flags) and the clip's JSON errors.
#include "engine/anim/animation_clip.h"
#include "engine/core/math.h"
#include "engine/serial/json.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Json::parse throws on malformed text, so the JSON given here must be well formed; what comes
// back through `error` concerns the clip's content. The fixed name is what the messages expected
// below begin with.
std::shared_ptr<AnimationClip> Parse(const char* json, std::string& error) {
  return AnimationClip::FromJson(Json::parse(json), "test_clip.json", error);
}

TEST(AnimationClip, SamplesTracksAtBetweenAndOutsideKeys) {
  std::string error;
  auto clip = Parse(R"({"length": 2, "tracks": [
      {"path": "A", "property": "position", "keys": [[1, [2, 0, 0]], [0.5, [0, 0, 0]]]},
      {"path": "A", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]},
      {"path": "B", "property": "active", "keys": [[0.5, false], [1, true], [1.5, false]]}]})",
                    error);
  ASSERT_TRUE(clip) << error;
  // The tracks keep the order of the JSON, so these indexes follow the list above.
  const ClipTrack& pos = clip->tracks[0];
  const ClipTrack& rot = clip->tracks[1];
  const ClipTrack& flag = clip->tracks[2];
  struct Case {
    float t;
    float x;     // position x
    float yaw;   // rotation about y, degrees in 0..360
    bool active;
  };
  // At 0.75 s the position is halfway between its sorted keys (0.5 s at x 0, 1 s at x 2), which
  // gives x 1; the yaw is 0.75 * 360 = 270; the flag still holds the false set at 0.5 s, as flags
  // step and do not blend.
  const Case cases[] = {
      {0.0f, 0, 0, false},      // before the first key of each track: its value
      {0.5f, 0, 180, false},    // keys sorted by time; the Euler angle runs the long way (0 -> 360)
      {0.75f, 1, 270, false},
      {1.0f, 2, 0, true},       // a flag key holds from its own time
      {1.49f, 2, 0, true},
      {1.5f, 2, 0, false},
      {5.0f, 2, 0, false},      // after the last key
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(pos.SampleVec3(c.t).x, c.x, 1e-5f) << "t=" << c.t;
    // Compared as the angle between two orientations, since the last key's 360 degrees and the
    // table's 0 are the same pose.
    EXPECT_LT(QuatAngle(rot.SampleRotation(c.t), Euler(0, c.yaw, 0)), 0.01f) << "t=" << c.t;
    EXPECT_EQ(flag.SampleFlag(c.t), c.active) << "t=" << c.t;
  }
}

TEST(AnimationClip, PlayingTimeWrapsWhenLoopingAndHoldsOtherwise) {
  AnimationClip clip;
  clip.length = 2;
  // Looping takes whole lengths off: 4.5 - 2 * 2 = 0.5. Without looping the same time stops at the
  // end, 2. A negative time gives 0 even when looping; it does not wrap back from the end.
  EXPECT_FLOAT_EQ(clip.ClipTime(4.5, true), 0.5f);
  EXPECT_FLOAT_EQ(clip.ClipTime(1.5, true), 1.5f);
  EXPECT_FLOAT_EQ(clip.ClipTime(4.5, false), 2.f);
  EXPECT_FLOAT_EQ(clip.ClipTime(-1, true), 0.f);
}

TEST(AnimationClip, LengthIsInferredAndEventsAreSortedAndKeptInside) {
  std::string error;
  auto clip = Parse(R"({"events": [{"time": 0.8, "method": "B"}, {"time": 0.2, "method": "A", "int": 3,
                        "float": 1.5, "text": "x"}],
                        "tracks": [{"path": "", "property": "scale", "keys": [[0.5, [1, 1, 1]]]}]})",
                    error);
  ASSERT_TRUE(clip) << error;
  // With no "length" member the latest time in the clip counts, events included: the event at 0.8
  // s outlasts the key at 0.5 s.
  EXPECT_FLOAT_EQ(clip->length, 0.8f);
  // B comes first in the JSON, so finding A here shows the sort by time.
  EXPECT_EQ(clip->events[0].method, "A");
  EXPECT_EQ(clip->events[0].intArg, 3);
  EXPECT_FLOAT_EQ(clip->events[0].floatArg, 1.5f);
  EXPECT_EQ(clip->events[0].textArg, "x");

  auto shortClip = Parse(R"({"length": 0.5, "events": [{"time": 3, "method": "Late"}]})", error);
  ASSERT_TRUE(shortClip) << error;
  // A given length is not stretched by a later event: the one at 3 s is moved to the end, 0.5 s,
  // and so is kept.
  EXPECT_FLOAT_EQ(shortClip->events[0].time, 0.5f);
  auto still = Parse(R"({"tracks": [{"path": "", "property": "position", "keys": [[0, [1, 2, 3]]]}]})", error);
  ASSERT_TRUE(still) << error;
  // The only key is at 0, which would infer a length of 0, a value refused when written in a file;
  // the length becomes 1 instead.
  EXPECT_FLOAT_EQ(still->length, 1.f);
}

TEST(AnimationClip, BadClipsNameTheFileAndField) {
  struct Bad {
    const char* json;
    const char* message;
  };
  // Each message is searched for as a part of the error, so most cases leave out the file name. In
  // a path such as tracks[0].keys[0][1] the last index picks the half of the key: [0] is its time,
  // [1] its value.
  const Bad bad[] = {
      {R"({"length": 0})", "test_clip.json: length: the length must be more than 0"},
      {R"({"lenght": 1})", "test_clip.json: unknown member 'lenght'"},
      {R"({"tracks": [{"path": "A", "property": "colour", "keys": [[0, [0, 0, 0]]]}]})",
       "tracks[0].property: unknown property 'colour'"},
      {R"({"tracks": [{"path": "A", "property": "position", "keys": []}]})", "tracks[0].keys: a track needs at least one key"},
      {R"({"tracks": [{"path": "A", "property": "position", "keys": [[0, [0, 0]]]}]})", "tracks[0].keys[0][1]: expected [x, y, z]"},
      {R"({"tracks": [{"path": "A", "property": "active", "keys": [[0, 1]]}]})", "tracks[0].keys[0][1]: expected true or false"},
      {R"({"tracks": [{"path": "A", "property": "scale", "keys": [[-1, [1, 1, 1]]]}]})", "tracks[0].keys[0][0]: a key time cannot be negative"},
      {R"({"tracks": [{"property": "scale", "keys": [[0, [1, 1, 1]]]}]})", "tracks[0]: missing 'path'"},
      {R"({"events": [{"time": 0.5}]})", "events[0]: missing 'method'"},
      {R"({"events": [{"time": 0.5, "method": "A", "int": 0.5}]})", "events[0].int: expected a whole number"},
      {R"({"loop": "yes"})", "loop: expected true or false"},
  };
  for (const Bad& b : bad) {
    // Declared inside the loop so that a message left by one case cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(Parse(b.json, error)) << b.json;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sk
