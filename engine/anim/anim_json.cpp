/*
 * Checks and converts single JSON values for the clip and graph readers, and turns a mismatch into
 * a FieldError that says where it happened. Callers push names onto one path through Member and
 * Index scopes, and Fail joins the file with whatever path is open at that moment. A scope must
 * therefore be open before its value is converted, or the message names the parent instead.
 */
#include "engine/anim/anim_json.h"

#include <cmath>

namespace sk::anim_json {

// The parts "states", "[1]" and "to" give "states[1].to": an index attaches without a dot.
std::string Reader::Where() const {
  std::string w;
  for (const std::string& p : path_) {
    if (!w.empty() && p[0] != '[') w += '.';
    w += p;
  }
  return w;
}

void Reader::Fail(std::string_view message) const {
  std::string where = Where();
  std::string text = file_.empty() ? std::string() : file_ + ": ";
  if (!where.empty()) text += where + ": ";
  text += message;
  throw FieldError(text);
}

void Reader::ExpectObject(const Json& j, std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) Fail("expected an object, got " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == it.key();
    if (!known) {
      std::string names;
      for (std::string_view a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
      Fail("unknown member '" + it.key() + "' (expected: " + names + ")");
    }
  }
}

void Reader::ExpectArray(const Json& j) {
  if (!j.is_array()) Fail("expected a list, got " + JsonTypeName(j));
}

float Reader::Float(const Json& j) {
  if (!j.is_number()) Fail("expected a number, got " + JsonTypeName(j));
  double d = j.get<double>();
  // The bound lies just under the largest float, so the cast below cannot overflow.
  if (!std::isfinite(d) || std::abs(d) > 3.4e38) Fail("number " + j.dump() + " is out of range");
  return static_cast<float>(d);
}

int Reader::Int(const Json& j) {
  if (j.is_number_integer()) {
    // Unsigned numbers are compared as unsigned, since one above the signed 64-bit range could
    // turn negative and slip through.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > 2147483647ull
                               : (j.get<long long>() < -2147483648ll || j.get<long long>() > 2147483647ll))
      Fail("number " + j.dump() + " is out of range");
    return static_cast<int>(j.get<long long>());
  }
  if (j.is_number_float()) {
    // A whole number written as a decimal passes: 3.0 gives 3, while 3.5 is refused.
    double d = j.get<double>();
    if (d == std::floor(d) && std::abs(d) <= 2147483647.0) return static_cast<int>(d);
  }
  Fail("expected a whole number, got " + JsonTypeName(j));
}

bool Reader::Bool(const Json& j) {
  if (!j.is_boolean()) Fail("expected true or false, got " + JsonTypeName(j));
  return j.get<bool>();
}

std::string Reader::Text(const Json& j) {
  if (!j.is_string()) Fail("expected a text, got " + JsonTypeName(j));
  return j.get<std::string>();
}

glm::vec3 Reader::Vec3(const Json& j) {
  if (!j.is_array() || j.size() != 3) Fail("expected [x, y, z], got " + JsonTypeName(j));
  glm::vec3 v;
  for (int i = 0; i < 3; ++i) {
    auto s = Index(i);
    v[i] = Float(j[i]);
  }
  return v;
}

float Reader::FloatOr(const Json& obj, const char* name, float fallback) {
  auto it = obj.find(name);
  // Only an absent member takes the fallback; one set to null goes on to Float and fails there.
  if (it == obj.end()) return fallback;
  auto s = Member(name);
  return Float(*it);
}

bool Reader::BoolOr(const Json& obj, const char* name, bool fallback) {
  auto it = obj.find(name);
  if (it == obj.end()) return fallback;
  auto s = Member(name);
  return Bool(*it);
}

const Json& Reader::Required(const Json& obj, const char* name) {
  auto it = obj.find(name);
  // Fails at the object that lacks the member, so call it before opening the member's scope. The
  // returned reference points into obj.
  if (it == obj.end()) Fail(std::string("missing '") + name + "'");
  return *it;
}

}  // namespace sk::anim_json
