/*
 * Saves, loads and copies reflected fields by walking a FieldLister and calling the functions each
 * slot's kind supplies, and implements the codecs for float lists, rotations, colours and
 * references. Loading checks the shape of the data and throws FieldError on a mismatch; the
 * LoadContext's field path tells where. References are not resolved here: loading one only records
 * a fixup, to be assigned later from the object path.
 */
#include "engine/serial/field_codecs.h"

#include "engine/core/number_text.h"

#include "engine/core/math.h"
#include "engine/serial/data_json.h"
#include "engine/core/scene_object.h"

#include <charconv>
#include <cmath>

namespace sk {

// Joins the parts with dots, except before an index: "items", "[2]", "x" becomes "items[2].x".
std::string LoadContext::FieldPath() const {
  std::string s;
  for (const std::string& p : fieldPath) {
    if (!s.empty() && p[0] != '[') s += '.';
    s += p;
  }
  return s;
}

DataValue SaveFields(FieldLister& fields, SaveContext& c) {
  Json o = Json::object();
  for (const FieldSlot& f : fields.fields) o[f.name] = ToJsonValue(f.kind->save(f.value, c));
  return ToDataValue(std::move(o));
}

// Driven by the document's keys, not by the type's fields, so a field the document leaves out
// keeps its present value.
void LoadFields(FieldLister& fields, DataView data, LoadContext& c) {
  const Json& j = JsonOf(data);
  if (!j.is_object()) throw FieldError("expected an object of fields, got " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldSlot* slot = nullptr;
    for (const FieldSlot& f : fields.fields)
      if (it.key() == f.name) slot = &f;
    // Pushed before the slot is checked, so the path names an unknown key too. When a load throws,
    // the pop below is skipped and the path still points at the failing field for whoever reports
    // it.
    c.fieldPath.push_back(it.key());
    if (!slot) {
      std::string known;
      for (const FieldSlot& f : fields.fields) known += (known.empty() ? "" : ", ") + std::string(f.name);
      throw FieldError("unknown field (known: " + (known.empty() ? std::string("none") : known) + ")");
    }
    slot->kind->load(slot->value, ViewOf(it.value()), c);
    c.fieldPath.pop_back();
  }
}

// Pairs slots by position, not name, and copies with the destination's kind, so both listers must
// list the same fields in the same order.
void CopyFields(FieldLister& dst, FieldLister& src, CopyContext& c) {
  size_t n = std::min(dst.fields.size(), src.fields.size());
  for (size_t i = 0; i < n; ++i) dst.fields[i].kind->copy(dst.fields[i].value, src.fields[i].value, c);
}

// Pairs the comma-separated names with the values in order, trimming spaces and newlines: "Idle,
// Run" with {0, 1} gives Idle = 0 and Run = 1. Stops when either side runs out.
EnumTable EnumTable::Make(const char* names, std::vector<long long> values, bool flags) {
  EnumTable t;
  t.flags = flags;
  std::string_view s(names);
  size_t i = 0;
  while (!s.empty() && i < values.size()) {
    size_t comma = s.find(',');
    std::string_view n = s.substr(0, comma);
    while (!n.empty() && (n.front() == ' ' || n.front() == '\n')) n.remove_prefix(1);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\n')) n.remove_suffix(1);
    t.entries.emplace_back(std::string(n), values[i++]);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return t;
}

// When two names share a value the earlier one is returned. The pointer belongs to the table's
// entry and is valid only while that entry is.
const char* EnumTable::NameOf(long long v) const {
  for (auto& [n, value] : entries)
    if (value == v) return n.c_str();
  return nullptr;
}

// Matches the exact, case-sensitive name; `out` is left untouched when there is none.
bool EnumTable::ValueOf(std::string_view name, long long& out) const {
  for (auto& [n, value] : entries)
    if (n == name) {
      out = value;
      return true;
    }
  return false;
}

std::string EnumTable::Names() const {
  std::string s;
  for (auto& [n, v] : entries) s += (s.empty() ? "" : ", ") + n;
  return s;
}

namespace detail {

// Writes `out` one element at a time, so an error at [2] comes after [0] and [1] are already
// stored. Callers that need all or nothing pass a local array.
void LoadFloats(DataView data, float* out, int n, const char* what) {
  const Json& j = JsonOf(data);
  if (!j.is_array() || static_cast<int>(j.size()) != n)
    throw FieldError("expected a list of " + std::to_string(n) + " " + what + ", got " + JsonTypeName(j));
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) throw FieldError("expected a number at [" + std::to_string(i) + "], got " + JsonTypeName(j[i]));
    double d = j[i].get<double>();
    // Checked as a double, before narrowing: 1e39 is finite here but does not fit a float.
    if (!std::isfinite(d) || std::abs(d) > 3.4e38) throw FieldError("number " + j[i].dump() + " is out of range");
    out[i] = static_cast<float>(d);
  }
}

DataValue SaveFloats(const float* v, int n) {
  DataValue a = DataValue::Array();
  for (int i = 0; i < n; ++i) a.PushBack(ShortestDouble(v[i]));
  return a;
}

DataValue SaveQuat(const glm::quat& q) {
  glm::vec3 e = EulerAngles(q);
  // Angles a hair off a round value (89.99999) are saved round when that is still the same rotation, so files
  // stay readable and do not drift from save to save.
  glm::vec3 rounded = glm::round(e * 1000.f) / 1000.f;
  // Rounding can reach a full turn: 359.9999 becomes 360, which is saved as 0.
  for (int i = 0; i < 3; ++i)
    if (rounded[i] >= 360.f) rounded[i] -= 360.f;
  if (QuatAngle(Euler(rounded), q) <= 1e-3f) e = rounded;
  // Euler angles read back to the same rotation only up to rounding; keep the quaternion when that matters.
  if (QuatAngle(Euler(e), q) > 1e-3f) return ToDataValue(Json::array({q.x, q.y, q.z, q.w}));
  return SaveFloats(&e[0], 3);
}

void LoadQuat(glm::quat& q, DataView j) {
  if (j.IsArray() && j.Size() == 4) {
    float v[4];
    LoadFloats(j, v, 4, "numbers");
    // The file's order is x, y, z, w but the glm constructor takes w first. The result is
    // normalised below, so [0, 0, 0, 2] loads as the identity; a length near zero is refused
    // because it would be the divisor.
    glm::quat r(v[3], v[0], v[1], v[2]);
    float len = glm::length(r);
    if (len < 1e-6f) throw FieldError("a rotation quaternion must not be zero");
    q = r / len;
    return;
  }
  // Whatever is not a list of four ends here, so the error for a wrong shape asks for 3 angles.
  glm::vec3 e;
  LoadFloats(j, &e[0], 3, "angles in degrees");
  q = Euler(e);
}

// A component is saved as its object's path plus its own type name. A null target, or one that is
// neither a scene object nor a component, becomes null.
DataValue SaveReference(const Object* target, SaveContext& c) {
  if (!target) return nullptr;
  const SceneObject* o = dynamic_cast<const SceneObject*>(target);
  const Component* comp = nullptr;
  if (!o) {
    comp = dynamic_cast<const Component*>(target);
    if (!comp) return nullptr;
    o = &comp->GetObject();
  }
  std::string path = c.pathOf ? c.pathOf(o) : std::string();
  if (path.empty()) return nullptr;  // outside the file: references cannot leave it
  DataValue r = DataValue::Object();
  r.Set("ref", path);
  if (comp) r.Set("component", comp->Type().name);
  return r;
}

// Null is assigned at once; anything else waits as a fixup. `assign` may hold a pointer to the
// field, as the Ref codec's does, so the field must not move before the fixups are applied.
void LoadReference(DataView data, LoadContext& c, const char* wanted, bool wantsObject,
                   std::function<bool(Object*)> assign) {
  const Json& j = JsonOf(data);
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
    throw FieldError(std::string("expected a reference {\"ref\": \"Path/To/Object\"} to a ") + wanted + ", got " +
                     JsonTypeName(j));
  LoadContext::Fixup f;
  // Stored as text now, because the context's path changes as loading moves on.
  f.fieldPath = c.FieldPath();
  f.objectPath = j["ref"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) throw FieldError("the \"component\" of a reference must be a type name");
    f.componentType = j["component"].get<std::string>();
  }
  f.assign = std::move(assign);
  f.wanted = wanted;
  c.fixups.push_back(std::move(f));
}

}  // namespace detail

DataValue FieldCodec<Color>::Save(const Color& c, SaveContext&) {
  return ToDataValue(Json::array({ShortestDouble(c.r), ShortestDouble(c.g), ShortestDouble(c.b), ShortestDouble(c.a)}));
}

void FieldCodec<Color>::Load(Color& c, DataView data, LoadContext&) {
  const Json& j = JsonOf(data);
  if (j.is_string()) {
    if (!ParseHtmlColor(j.get_ref<const std::string&>(), c))
      throw FieldError("expected a colour like \"#RRGGBB\" or [r, g, b, a], got " + JsonTypeName(j));
    return;
  }
  // Three components mean an opaque colour: [1, 0.5, 0] loads with alpha 1.
  if (j.is_array() && j.size() == 3) {
    float v[3];
    detail::LoadFloats(data, v, 3, "colour components");
    c = Color(v[0], v[1], v[2], 1.f);
    return;
  }
  // Every other shape is held to four components, so a wrong one is reported against that form.
  // Reading into a local array leaves the colour unchanged on failure.
  float v[4];
  detail::LoadFloats(data, v, 4, "colour components");
  c = Color(v[0], v[1], v[2], v[3]);
}

}  // namespace sk
