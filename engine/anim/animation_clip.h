// An animation clip: key-framed tracks on objects named by a path below the animated object ("" is the object
// itself), and events at times that call a method by name. Positions, Euler angles and scales are linear
// between keys and clamped outside them; the active flag steps (each key holds until the next). Clips are
// read-only once loaded and shared between every animator that plays them.
//
// JSON form:
//   { "length": 1.0, "loop": true,
//     "tracks": [ { "path": "Body/Arm", "property": "position" | "rotation" | "scale" | "active",
//                   "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]]] },           // [time, value]
//                 { "path": "Flame", "property": "active", "keys": [[0, true], [0.5, false]] } ],
//     "events": [ { "time": 0.25, "method": "SpawnLeft", "int": 1, "float": 0.5, "text": "left" } ] }
// "rotation" values are Euler angles in degrees; the angles are interpolated per component and then turned
// into a rotation, so a key of 360 after a key of 0 is a full turn. Without "length" the clip lasts until
// its last key or event (1 s when everything sits at 0); events after the length are moved to it. Events take whichever of int, float and text the
// called method wants (a bool method gets int != 0).
#pragma once

#include "engine/serial/json_fwd.h"
#include "engine/serial/reflect.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class TrackProperty { Position, Rotation, Scale, Active };

struct Vec3Key {
  float time = 0;
  glm::vec3 value{0.f};
};
struct FlagKey {
  float time = 0;
  bool value = true;
};

struct ClipTrack {
  std::string path;
  TrackProperty property = TrackProperty::Position;
  std::vector<Vec3Key> keys;    // position, rotation (Euler degrees), scale; sorted by time
  std::vector<FlagKey> flags;   // active; sorted by time

  glm::vec3 SampleVec3(float time) const;
  glm::quat SampleRotation(float time) const;
  bool SampleFlag(float time) const;
};

struct ClipEvent {
  float time = 0;
  std::string method;
  int intArg = 0;
  float floatArg = 0;
  std::string textArg;
};

struct AnimationClip {
  std::string name;  // the file, or "inline" within a graph, for messages
  float length = 1;  // > 0
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;  // sorted by time

  // Null and a one-line message naming the file and field when the JSON does not describe a clip.
  static std::shared_ptr<AnimationClip> FromJson(const Json& j, std::string_view file, std::string& error);
  // Time into the clip of an unwrapped playing time: wrapped when looping, held at the end otherwise.
  float ClipTime(double playTime, bool looping) const;
};

namespace anim_json {
class Reader;
// Reads a clip at the reader's current place; throws FieldError.
std::shared_ptr<AnimationClip> ReadClip(Reader& r, const Json& j, std::string name);
}  // namespace anim_json

}  // namespace sk
