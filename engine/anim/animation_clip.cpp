/*
 * Reads clips from JSON and samples them at a given time. Reading does the checking: it sorts keys
 * and events by time and settles a length above 0. Sampling relies on that without checking again,
 * as its binary search needs sorted keys and the wrapping of looped time needs a length that is
 * not 0. The sampling methods change nothing in the clip, so several animators can use one at
 * once.
 */
#include "engine/anim/animation_clip.h"

#include "engine/anim/anim_json.h"
#include "engine/core/math.h"
#include "engine/serial/json_utility.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

// Finds the first key strictly later than the time, or the end. A key exactly at the time counts
// as reached. The keys must be sorted.
template <class Key>
auto After(const std::vector<Key>& keys, float time) {
  return std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
}

}  // namespace

// A track without keys gives the neutral value: 1 for a scale, 0 for a position or for angles.
glm::vec3 ClipTrack::SampleVec3(float time) const {
  if (keys.empty()) return glm::vec3(property == TrackProperty::Scale ? 1.f : 0.f);
  // These two clamps also guarantee that the search below finds neither the first key nor the end,
  // so the key before it exists.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = After(keys, time);
  auto prev = next - 1;
  // With keys at 0 and 0.5, a time of 0.25 gives 0.5, halfway. Of several keys at one time the
  // last becomes prev, so the divisor is never 0.
  float f = (time - prev->time) / (next->time - prev->time);  // prev->time <= time < next->time
  return prev->value + (next->value - prev->value) * f;
}

glm::quat ClipTrack::SampleRotation(float time) const { return Euler(SampleVec3(time)); }

bool ClipTrack::SampleFlag(float time) const {
  if (flags.empty()) return true;
  auto next = After(flags, time);
  // Before the first key its own value already holds. With keys [0, true] and [0.5, false], a time
  // of 0.5 gives false.
  return next == flags.begin() ? flags.front().value : (next - 1)->value;
}

float AnimationClip::ClipTime(double playTime, bool looping) const {
  if (playTime <= 0) return 0.f;
  if (!looping) return playTime >= length ? length : static_cast<float>(playTime);
  // Wraps in double so that a long playing time keeps its precision. With a length of 1, 2.25
  // becomes 0.25 and exactly 2 becomes 0, so a looping clip restarts instead of showing its end.
  double t = std::fmod(playTime, static_cast<double>(length));
  return static_cast<float>(t < 0 ? 0 : t);
}

namespace anim_json {

namespace {

TrackProperty ReadProperty(Reader& r, const Json& j) {
  std::string p = r.Text(j);
  if (p == "position") return TrackProperty::Position;
  if (p == "rotation") return TrackProperty::Rotation;
  if (p == "scale") return TrackProperty::Scale;
  if (p == "active") return TrackProperty::Active;
  r.Fail("unknown property '" + p + "' (one of: position, rotation, scale, active)");
}

ClipTrack ReadTrack(Reader& r, const Json& j) {
  r.ExpectObject(j, {"path", "property", "keys"});
  ClipTrack t;
  {
    // The lookup comes before the scope, so a missing member is reported on the track and a wrong
    // value on the member itself.
    const Json& pathJson = r.Required(j, "path");
    auto s = r.Member("path");
    t.path = r.Text(pathJson);
  }
  {
    // The property is read before the keys because it decides whether a key holds a flag or three
    // numbers.
    const Json& propertyJson = r.Required(j, "property");
    auto s = r.Member("property");
    t.property = ReadProperty(r, propertyJson);
  }
  const Json& keys = r.Required(j, "keys");
  auto s = r.Member("keys");
  r.ExpectArray(keys);
  // ReadClip takes the last key of each track without checking, so an empty list has to stop here.
  if (keys.empty()) r.Fail("a track needs at least one key");
  for (size_t i = 0; i < keys.size(); ++i) {
    auto k = r.Index(i);
    const Json& key = keys[i];
    if (!key.is_array() || key.size() != 2)
      r.Fail(std::string("expected [time, ") + (t.property == TrackProperty::Active ? "true]" : "[x, y, z]]") +
             ", got " + JsonTypeName(key));
    float time;
    {
      auto ks = r.Index(0);
      time = r.Float(key[0]);
      if (time < 0) r.Fail("a key time cannot be negative");
    }
    auto vs = r.Index(1);
    if (t.property == TrackProperty::Active) t.flags.push_back({time, r.Bool(key[1])});
    else t.keys.push_back({time, r.Vec3(key[1])});
  }
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  // The file may list keys in any order. Stable sorting keeps keys of equal time in file order, so
  // two at one time make a jump from the first value to the second.
  std::stable_sort(t.keys.begin(), t.keys.end(), byTime);
  std::stable_sort(t.flags.begin(), t.flags.end(), byTime);
  return t;
}

ClipEvent ReadEvent(Reader& r, const Json& j) {
  r.ExpectObject(j, {"time", "method", "int", "float", "text"});
  ClipEvent e;
  {
    const Json& timeJson = r.Required(j, "time");
    auto s = r.Member("time");
    e.time = r.Float(timeJson);
    if (e.time < 0) r.Fail("an event time cannot be negative");
  }
  {
    const Json& methodJson = r.Required(j, "method");
    auto s = r.Member("method");
    e.method = r.Text(methodJson);
    if (e.method.empty()) r.Fail("the method name is empty");
  }
  if (auto it = j.find("int"); it != j.end()) {
    auto s = r.Member("int");
    e.intArg = r.Int(*it);
  }
  if (auto it = j.find("float"); it != j.end()) {
    auto s = r.Member("float");
    e.floatArg = r.Float(*it);
  }
  if (auto it = j.find("text"); it != j.end()) {
    auto s = r.Member("text");
    e.textArg = r.Text(*it);
  }
  return e;
}

}  // namespace

std::shared_ptr<AnimationClip> ReadClip(Reader& r, const Json& j, std::string name) {
  r.ExpectObject(j, {"length", "loop", "tracks", "events"});
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->loop = r.BoolOr(j, "loop", false);
  float last = 0;
  if (auto it = j.find("tracks"); it != j.end()) {
    auto s = r.Member("tracks");
    r.ExpectArray(*it);
    for (size_t i = 0; i < it->size(); ++i) {
      auto is = r.Index(i);
      clip->tracks.push_back(ReadTrack(r, (*it)[i]));
      const ClipTrack& t = clip->tracks.back();
      // Only the list that fits the property was filled; the other one is empty and has no last
      // key.
      last = std::max(last, t.property == TrackProperty::Active ? t.flags.back().time : t.keys.back().time);
    }
  }
  if (auto it = j.find("events"); it != j.end()) {
    auto s = r.Member("events");
    r.ExpectArray(*it);
    for (size_t i = 0; i < it->size(); ++i) {
      auto is = r.Index(i);
      clip->events.push_back(ReadEvent(r, (*it)[i]));
      last = std::max(last, clip->events.back().time);
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  if (auto it = j.find("length"); it != j.end()) {
    auto s = r.Member("length");
    clip->length = r.Float(*it);
    if (!(clip->length > 0)) r.Fail("the length must be more than 0, got " + it->dump());
  } else {
    // Without a given length the latest key or event decides, and 1 replaces 0 to keep the length
    // above 0.
    clip->length = last > 0 ? last : 1.f;
  }
  // Lowering times to a common limit cannot upset the sorting done above.
  for (ClipEvent& e : clip->events) e.time = std::min(e.time, clip->length);
  return clip;
}

}  // namespace anim_json

// The file name serves both as the prefix of messages and as the clip's own name.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, std::string_view file, std::string& error) {
  anim_json::Reader r{std::string(file)};
  try {
    return anim_json::ReadClip(r, j, std::string(file));
  } catch (const FieldError& e) {
    // Names quoted from the file may hold line breaks; the error stays one line.
    error = JsonUtility::OneLine(e.what());
    return nullptr;
  }
}

}  // namespace sk
