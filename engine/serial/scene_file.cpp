/*
 * Converts between JSON documents and detached trees of scene objects. Loading goes through
 * Builder, which checks keys and types, creates each object with its components and children or
 * copies a prefab, and records object references as fixups. These are resolved once all roots
 * exist, because a reference may name an object further down the file. Errors travel as exceptions
 * up to BuildObjects, which turns them into a false return and a one-line message. Saving walks
 * the trees the other way, leaves out default placement values and writes references as paths of
 * names.
 */
#include "engine/serial/scene_file.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/number_text.h"
#include "engine/core/scene.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace sk {
namespace {

// The whole message, file first; thrown out of the builder so nothing half-built survives.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Keys = std::initializer_list<const char*>;
// These lists are the keys accepted at each level. Any other key is an error, so a misspelt one is
// reported instead of being ignored, and a new key has to be added here as well as where it is
// read.
const Keys kDocumentKeys{"name", "objects"};
const Keys kObjectKeys{"name", "active", "position", "rotation", "scale", "components", "children"};
// A placement takes its components from the prefab, so it has "fields" overrides where a plain
// object has "components".
const Keys kPlacementKeys{"prefab", "name", "active", "position", "rotation", "scale", "fields", "children"};
const Keys kComponentKeys{"type", "enabled", "fields"};

// An empty side adds no slash: Join("", "A") and Join("A", "") both give "A".
std::string Join(const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  return name.empty() ? parent : parent + "/" + name;
}

// Matches the first name against the roots and leaves the rest to Transform::Find: for "A/B/C" a
// root named A is asked for "B/C". Roots may share a name, so one that lacks the rest of the path
// does not end the search. Root is a template parameter because loading passes owning pointers and
// saving passes raw ones.
template <class Root>
SceneObject* FindByPath(const std::vector<Root>& roots, std::string_view path) {
  size_t slash = path.find('/');
  // Without a slash the length is npos, which takes the whole path.
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots) {
    if (r->Name() != head) continue;
    if (slash == std::string_view::npos) return const_cast<SceneObject*>(&*r);
    if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->GetObject();
  }
  return nullptr;
}

// Compares the name that Type() reports and skips components that are no longer alive; the first
// match in component order wins.
Component* FirstOfType(const SceneObject& o, std::string_view type) {
  for (auto& c : o.Components())
    if (c->IsAlive() && c->Type().name == type) return c.get();
  return nullptr;
}

// Depth first, the object before its children; inactive objects count (a template is never active).
Component* FirstOfTypeBelow(const SceneObject& o, std::string_view type) {
  if (Component* c = FirstOfType(o, type)) return c;
  for (auto& ch : o.Children())
    if (Component* c = FirstOfTypeBelow(*ch, type)) return c;
  return nullptr;
}

// Climbs from below to top and puts each name in front, leaving out top's own: for Top/A/B the
// result is "A/B", and it is empty when both are the same object. The callers pass an ancestor as
// top; otherwise the climb would run to the outermost object and include its name.
std::string RelativePath(const SceneObject& below, const SceneObject& top) {
  std::string path;
  for (const SceneObject* o = &below; o && o != &top; o = o->Parent()) path = path.empty() ? o->Name() : o->Name() + "/" + path;
  return path;
}

// Builds the trees of a single document. The context is shared by all its objects, so the fixups
// of every component gather in one list until ResolveReferences runs at the end.
class Builder {
 public:
  explicit Builder(std::string file) : file_(std::move(file)) { ctx_.file = file_; }

  void BuildDocument(const Json& doc, std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (!doc.is_object())
      throw BuildError(file_ + ": expected a document {\"objects\": [...]}, got " + JsonTypeName(doc));
    CheckKeys(doc, kDocumentKeys, "the document");
    if (doc.contains("name") && !doc["name"].is_string())
      throw BuildError(file_ + ": the document's \"name\" must be a text, got " + JsonTypeName(doc["name"]));
    if (!doc.contains("objects")) throw BuildError(file_ + ": the document has no \"objects\" list");
    const Json& objects = doc["objects"];
    if (!objects.is_array())
      throw BuildError(file_ + ": \"objects\" must be a list of objects, got " + JsonTypeName(objects));
    for (size_t i = 0; i < objects.size(); ++i) roots.push_back(BuildObject(objects[i], "", i));
    ResolveReferences(roots);
  }

 private:
  [[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BuildError(file_ + ": " + where + ": " + what);
  }

  // Iterates by key, so callers first make sure that the value is an object.
  void CheckKeys(const Json& j, const Keys& known, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (ok) continue;
      std::string list;
      for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      Fail(where, "unknown key \"" + it.key() + "\" (known: " + list + ")");
    }
  }

  // Runs one load step and adds the object and field to a FieldError. Other exceptions pass
  // through to BuildObjects.
  template <class F>
  void Value(const std::string& where, const char* field, F&& load) {
    try {
      load();
    } catch (const FieldError& e) {
      Fail(where + ", field '" + field + "'", e.what());
    }
  }

  Engine& CopyEngine() {
    // Copying a detached tree touches no engine state, but the copy is an engine member: a loader running
    // without an engine (a tool, a test of data alone) gets one of its own for the time of the build.
    if (Engine* e = Engine::CurrentOrNull()) return *e;
    spare_ = std::make_unique<Engine>();
    return *spare_;
  }

  // Creates or copies the object, then applies its flags and transform, then components or
  // overrides, and its children last. The result is held by a unique_ptr throughout, so a throw at
  // any step frees the partly built tree.
  std::unique_ptr<SceneObject> BuildObject(const Json& j, const std::string& parentPath, size_t index) {
    // Until the object's name is known it is named by its place in the list.
    std::string label = "object #" + std::to_string(index + 1) +
                        (parentPath.empty() ? std::string(" of the file") : " under '" + parentPath + "'");
    if (!j.is_object()) Fail(label, "expected an object {\"name\": ...}, got " + JsonTypeName(j));
    const bool placement = j.contains("prefab");
    // A const Json must not be indexed with a missing key, so presence is tested first and absence
    // is kept as a null pointer.
    const Json* nameJson = j.contains("name") ? &j["name"] : nullptr;
    const Json* prefabJson = placement ? &j["prefab"] : nullptr;
    if (nameJson && nameJson->is_string()) label = "object '" + Join(parentPath, nameJson->get<std::string>()) + "'";
    else if (!nameJson && prefabJson && prefabJson->is_string()) {
      const std::string& p = prefabJson->get_ref<const std::string&>();
      // For the prefab "beach/Palm" the label ends in "Palm". Without a slash rfind gives npos,
      // npos + 1 wraps to 0, and the whole name is used.
      label = "object '" + Join(parentPath, p.substr(p.rfind('/') + 1)) + "'";
    }
    // This waits until the label is known, so that the message can name the object. "components"
    // in a placement is refused, and so is "fields" in a plain object.
    CheckKeys(j, placement ? kPlacementKeys : kObjectKeys, label);

    std::string name;
    if (nameJson) {
      if (!nameJson->is_string()) Fail(label, "\"name\" must be a text, got " + JsonTypeName(*nameJson));
      name = nameJson->get<std::string>();
      // Names make the paths that references follow.
      if (name.find('/') != std::string::npos) Fail(label, "the name \"" + name + "\" contains '/'");
    } else if (!placement) {
      Fail(label, "an object needs a \"name\"");
    }

    std::unique_ptr<SceneObject> obj;
    std::string path;
    if (placement) {
      if (!prefabJson->is_string() || prefabJson->get_ref<const std::string&>().empty())
        Fail(label, "\"prefab\" must be the name of a prefab, got " + JsonTypeName(*prefabJson));
      const std::string& prefabName = prefabJson->get_ref<const std::string&>();
      std::shared_ptr<Prefab> prefab = LoadPrefab(prefabName, label);
      obj = CopyEngine().CloneDetached(prefab->Root());
      // A missing or empty "name" keeps the name of the prefab's root, which is why the path is
      // made from obj->Name() and not from name.
      if (!name.empty()) obj->SetName(name);
      path = Join(parentPath, obj->Name());
    } else {
      obj = SceneObject::CreateDetached(name);
      path = Join(parentPath, name);
    }
    const std::string where = "object '" + path + "'";

    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(where + ", field 'active'", "expected true or false, got " + JsonTypeName(j["active"]));
      obj->SetActive(j["active"].get<bool>());
    }
    Transform& t = obj->GetTransform();
    if (j.contains("position"))
      Value(where, "position", [&] {
        // The numbers go into a local first, so a throw from LoadFloats leaves the transform
        // unchanged.
        glm::vec3 v;
        detail::LoadFloats(ViewOf(j["position"]), &v[0], 3, "numbers");
        t.SetLocalPosition(v);
      });
    if (j.contains("rotation"))
      Value(where, "rotation", [&] {
        glm::quat q;
        detail::LoadQuat(q, ViewOf(j["rotation"]));
        t.SetLocalRotation(q);
      });
    if (j.contains("scale"))
      Value(where, "scale", [&] {
        const Json& s = j["scale"];
        glm::vec3 v;
        if (s.is_number()) {
          // A single number is wrapped in a list of one to pass through the same checks as three
          // numbers do; "scale": 2 then becomes (2, 2, 2).
          detail::LoadFloats(ViewOf(Json::array({s})), &v[0], 1, "numbers");
          v = glm::vec3(v[0]);
        } else {
          detail::LoadFloats(ViewOf(s), &v[0], 3, "numbers (or one for all axes)");
        }
        t.SetLocalScale(v);
      });

    // Overrides run before the file's own children are added, so a key that is just a type name
    // searches the prefab's objects and cannot pick a component of an added child.
    if (placement) ApplyOverrides(j, *obj, path);
    else BuildComponents(j, *obj, where);

    if (j.contains("children")) {
      const Json& children = j["children"];
      if (!children.is_array()) Fail(where, "\"children\" must be a list of objects, got " + JsonTypeName(children));
      // The path of this object becomes the parent path of its children, so their messages and
      // recorded references carry the full path from the root.
      for (size_t i = 0; i < children.size(); ++i) obj->AddChild(BuildObject(children[i], path, i));
    }
    return obj;
  }

  std::shared_ptr<Prefab> LoadPrefab(const std::string& name, const std::string& where) {
    const std::string file = PrefabPath(name);
    if (std::string why = Assets::WhyNotInFile(file); !why.empty()) Fail(where, "prefab '" + name + "': " + why);
    // With an error_code, is_regular_file returns false on a file system error instead of
    // throwing, so that case ends in the same message.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Assets::FullPath(file), ec))
      Fail(where, "no prefab '" + name + "' (" + file + " does not exist)");
    std::string error;
    // Loading a prefab calls BuildObjects with a Builder of its own. A prefab can therefore place
    // other prefabs, and the references in its file are resolved within that file.
    std::shared_ptr<Prefab> prefab = Assets::Load<Prefab>(file, &error);
    if (!prefab) Fail(where, "prefab '" + name + "' not loaded: " + error);
    return prefab;
  }

  void BuildComponents(const Json& j, SceneObject& obj, const std::string& where) {
    if (!j.contains("components")) return;
    const Json& list = j["components"];
    if (!list.is_array()) Fail(where, "\"components\" must be a list, got " + JsonTypeName(list));
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      std::string label = where + ", component #" + std::to_string(i + 1);
      if (!c.is_object()) Fail(label, "expected an object {\"type\": ...}, got " + JsonTypeName(c));
      CheckKeys(c, kComponentKeys, label);
      if (!c.contains("type") || !c["type"].is_string())
        Fail(label, "a component needs a \"type\" (the name of a component type)");
      const std::string& type = c["type"].get_ref<const std::string&>();
      const TypeInfo* info = TypeRegistry::Find(type);
      if (!info) Fail(where, "unknown component type '" + type + "'");
      std::string cwhere = where + ", component '" + type + "'";
      // The object already has its Transform, so a listed one loads its fields into that instead
      // of adding a second.
      Component* comp = info == &TypeOf<Transform>() ? &obj.GetTransform() : obj.AddComponent(*info);
      if (!comp) Fail(cwhere, "the component could not be added");
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean())
          Fail(cwhere + ", field 'enabled'", "expected true or false, got " + JsonTypeName(c["enabled"]));
        // The cast gives null for a component that is not a Behaviour, so "enabled" is an error
        // there even when its value is true.
        auto* b = dynamic_cast<Behaviour*>(comp);
        if (!b) Fail(cwhere, "\"enabled\" is for behaviours, and this component has no enabled flag");
        b->SetEnabled(c["enabled"].get<bool>());
      }
      if (c.contains("fields")) LoadComponentFields(*comp, c["fields"], cwhere);
    }
  }

  // Changes component fields of a prefab copy. The key "Light" means the first Light found depth
  // first from the root, "Body/Arm:Light" the one on that object below the root, and ":Light" the
  // one on the root itself. References inside an override are looked up from the roots of the file
  // being built, not from the prefab.
  void ApplyOverrides(const Json& j, SceneObject& root, const std::string& path) {
    if (!j.contains("fields")) return;
    const std::string where = "object '" + path + "'";
    const Json& fields = j["fields"];
    if (!fields.is_object())
      Fail(where, "\"fields\" must be an object {\"Type\" or \"Child/Path:Type\": {...}}, got " + JsonTypeName(fields));
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const std::string& key = it.key();
      std::string label = where + ", override \"" + key + "\"";
      // The last colon separates the type, so object names may contain colons: "A:B:Light" is the
      // type Light on the object "A:B".
      size_t colon = key.rfind(':');
      Component* target = nullptr;
      std::string type;
      if (colon == std::string::npos) {
        type = key;
        target = FirstOfTypeBelow(root, type);
        if (!target) Fail(label, "the prefab has no component '" + type + "'");
      } else {
        std::string below = key.substr(0, colon);
        type = key.substr(colon + 1);
        SceneObject* o = &root;
        if (!below.empty()) {
          Transform* found = root.GetTransform().Find(below);
          if (!found) Fail(label, "no object '" + below + "' below the prefab root '" + root.Name() + "'");
          o = &found->GetObject();
        }
        // With a path given, only that object is searched, not the objects below it.
        target = FirstOfType(*o, type);
        if (!target) Fail(label, "object '" + Join(path, below) + "' has no component '" + type + "'");
      }
      // For a target on the root the relative path is empty and Join returns the placement's own
      // path.
      std::string targetPath = Join(path, RelativePath(target->GetObject(), root));
      LoadComponentFields(*target, it.value(), "object '" + targetPath + "', component '" + type + "'");
    }
  }

  // Loads reflected fields into a component and describes where any new references came from.
  // Fields that the data does not name keep their values, which for a placement are those of the
  // prefab.
  void LoadComponentFields(Component& comp, const Json& fields, const std::string& where) {
    FieldLister lister;
    comp.Reflect(lister);
    ctx_.fieldPath.clear();
    try {
      LoadFields(lister, fields, ctx_);
    } catch (const BuildError&) {
      // A BuildError already carries the file and place, and wrapping it would repeat them. It has
      // to be caught before std::exception, which is its base.
      throw;
    } catch (const std::exception& e) {
      // The throw skipped the pops, so the path still leads to the value that failed, and it must
      // be read before it is cleared.
      std::string field = ctx_.FieldPath();
      ctx_.fieldPath.clear();
      Fail(field.empty() ? where : where + ", field '" + field + "'", e.what());
    }
    // Only the fixups added by this load get this description, since resize leaves earlier entries
    // alone. With 2 recorded before and 3 added now, entries 2 to 4 are filled. ResolveReferences
    // relies on both lists having the same length.
    fixupWhere_.resize(ctx_.fixups.size(), where);
  }

  // Finds the target of each recorded reference and hands it to assign, which refuses an object of
  // the wrong type. The first reference that cannot be resolved fails the whole document.
  void ResolveReferences(std::vector<std::unique_ptr<SceneObject>>& roots) {
    for (size_t i = 0; i < ctx_.fixups.size(); ++i) {
      const LoadContext::Fixup& f = ctx_.fixups[i];
      std::string where = fixupWhere_[i] + ", field '" + f.fieldPath + "'";
      // An empty path is not looked up and gives the same error as a path that leads nowhere.
      SceneObject* o = f.objectPath.empty() ? nullptr : FindByPath(roots, f.objectPath);
      if (!o) Fail(where, "no object at path '" + f.objectPath + "' in this file");
      if (!f.componentType.empty()) {
        Component* c = FirstOfType(*o, f.componentType);
        if (!c) Fail(where, "object '" + f.objectPath + "' has no component '" + f.componentType + "'");
        if (!f.assign(c))
          Fail(where, "component '" + f.componentType + "' of '" + f.objectPath + "' is not a " + f.wanted);
        continue;
      }
      // Without a component type the object itself is offered first, for fields that hold an
      // object. After that its live components are tried in order, and the first one that assign
      // accepts is taken.
      if (f.assign(o)) continue;
      bool found = false;
      for (auto& c : o->Components())
        if (c->IsAlive() && f.assign(c.get())) {
          found = true;
          break;
        }
      if (!found) Fail(where, "object '" + f.objectPath + "' has no " + f.wanted + " component");
    }
  }

  std::string file_;
  LoadContext ctx_;
  std::vector<std::string> fixupWhere_;  // beside ctx_.fixups: the object and component each came from
  std::unique_ptr<Engine> spare_;
};

// ---- saving ----

Json SaveObject(const SceneObject& o, SaveContext& ctx) {
  // The name is written in every case, the other keys only when there is something to say. An
  // object that came from a prefab is written out with all its components and without a "prefab"
  // key.
  Json j = Json::object();
  j["name"] = o.Name();
  if (!o.ActiveSelf()) j["active"] = false;
  const Transform& t = o.GetTransform();
  glm::vec3 p = t.LocalPosition();
  if (p != glm::vec3(0.f)) j["position"] = ToJsonValue(detail::SaveFloats(&p[0], 3));
  glm::quat q = t.LocalRotation();
  // The glm constructor takes w first, so this is the identity. The comparison is exact, and (-1,
  // 0, 0, 0), though the same rotation, is still written.
  if (q != glm::quat(1, 0, 0, 0)) j["rotation"] = ToJsonValue(detail::SaveQuat(q));
  glm::vec3 s = t.LocalScale();
  // An even scale is written as one number, (2, 2, 2) as 2, which BuildObject spreads over the
  // three axes again.
  if (s != glm::vec3(1.f)) j["scale"] = s.x == s.y && s.y == s.z ? Json(s.x) : ToJsonValue(detail::SaveFloats(&s[0], 3));

  Json components = Json::array();
  for (auto& c : o.Components()) {
    // The Transform is left out because the position, rotation and scale keys already hold its
    // values.
    if (!c->IsAlive() || c.get() == &t) continue;
    const TypeInfo& type = c->Type();
    // Comparing addresses also catches a type whose name is registered to a different type. The
    // component is still written after the warning.
    if (TypeRegistry::Find(type.name) != &type)
      Log::Warning("component type '{}' of '{}' is not registered, so the saved file cannot be loaded", type.name,
                   o.Path());
    Json cj = {{"type", type.name}};
    if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->IsEnabled()) cj["enabled"] = false;
    FieldLister fields;
    c->Reflect(fields);
    Json fj = SaveFieldsJson(fields, ctx);
    if (!fj.empty()) cj["fields"] = std::move(fj);
    components.push_back(std::move(cj));
  }
  if (!components.empty()) j["components"] = std::move(components);

  Json children = Json::array();
  for (auto& ch : o.Children())
    if (ch->IsAlive() && !ch->IsBeingRemoved()) children.push_back(SaveObject(*ch, ctx));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

// Floats are widened to doubles when saved, which prints 0.1f as 0.10000000149011612; for reading, such a
// number is shown as the shortest text that gives back the same float.
void ShortenFloats(Json& j) {
  if (j.is_structured()) {
    for (auto& e : j) ShortenFloats(e);
    return;
  }
  if (!j.is_number_float()) return;
  double d = j.get<double>();
  // Converting a double beyond the float range is undefined, so such values are left as they are
  // before the cast below.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return;
  float f = static_cast<float>(d);
  // A number that changes on its way through float was not a widened float and keeps its digits:
  // the double 0.1 stays as it is, while 0.10000000149011612 becomes 0.1.
  if (static_cast<double>(f) != d) return;
  j = ShortestDouble(f);
}

}  // namespace

// Builds into a local list and moves it out at the end, so after a failure roots is empty and not
// partly filled.
bool BuildObjects(const Json& doc, const std::string& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                  std::string& error) {
  roots.clear();
  std::vector<std::unique_ptr<SceneObject>> built;
  try {
    Builder builder(file);
    builder.BuildDocument(doc, built);
  } catch (const BuildError& e) {
    error = JsonUtility::OneLine(e.what());
    return false;
  } catch (const std::exception& e) {
    // Unlike a BuildError, other exceptions do not carry the file name, so it is added here.
    error = JsonUtility::OneLine(file + ": " + e.what());
    return false;
  }
  roots = std::move(built);
  return true;
}

bool LoadObjectText(std::string_view text, const std::string& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                    std::string& error) {
  // Cleared here too, because a parse error returns before BuildObjects could do it.
  roots.clear();
  Json doc;
  if (!JsonUtility::Parse(text, file, doc, error)) return false;
  return BuildObjects(doc, file, roots, error);
}

bool LoadObjectFile(const std::string& path, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error) {
  roots.clear();
  std::string full = Assets::FullPath(path);
  std::string name = Assets::DisplayName(full);
  Json doc;
  if (!JsonUtility::ReadFile(full, doc, error, name)) return false;
  return BuildObjects(doc, name, roots, error);
}

Json SaveObjects(const std::vector<const SceneObject*>& roots) {
  SaveContext ctx;
  ctx.pathOf = [&roots](const SceneObject* target) -> std::string {
    // Climbs to the nearest object that is itself being saved, which may be the target. If there
    // is none, the reference leaves the saved set and its path is empty.
    const SceneObject* top = target;
    auto inSet = [&](const SceneObject* o) { return std::find(roots.begin(), roots.end(), o) != roots.end(); };
    while (top && !inSet(top)) top = top->Parent();
    if (!top) return {};
    std::string path = top == target ? top->Name() : Join(top->Name(), RelativePath(*target, *top));
    // Looks the new path up the way loading will. If two siblings are both named "Crab", a
    // reference to the second would come back as the first.
    if (FindByPath(roots, path) != target)
      Log::Warning("the reference to '{}' is saved as a path that names another object first: names on the way "
                   "are not unique",
                   path);
    return path;
  };
  Json objects = Json::array();
  for (const SceneObject* r : roots)
    if (r) objects.push_back(SaveObject(*r, ctx));
  return Json{{"objects", std::move(objects)}};
}

std::string DumpObject(const SceneObject& object) {
  SaveContext ctx;
  // Unlike in SaveObjects, references get the target's full path even when it lies outside the
  // dumped tree.
  ctx.pathOf = [](const SceneObject* o) { return o->Path(); };
  Json j = SaveObject(object, ctx);
  ShortenFloats(j);
  return JsonUtility::Dump(j, 2);
}

// The file is read whenever the registered function is called, so a missing or broken file shows
// up then and not at registration. The path is captured by value because the function outlives
// this call.
void RegisterSceneFile(SceneRegistry& registry, const std::string& name, const std::string& path) {
  registry.Register(name, [path](std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error) {
    return LoadObjectFile(path, roots, error);
  });
}

}  // namespace sk
