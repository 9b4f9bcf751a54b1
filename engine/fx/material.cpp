/*
 * Stores a material as a shader name and a list of named properties, and builds one from a JSON
 * file. Setters go through Slot, which finds or adds the property and raises the revision, so a
 * holder can compare revisions to notice a change. Loading runs from the file's text through the
 * JSON parser to FromJson, which uses the same setters and gives back either a complete material
 * or null with a message that starts with the file's name.
 */
#include "engine/fx/material.h"

#include "engine/platform/input_file.h"
#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"
#include "engine/serial/json_utility.h"

#include <algorithm>
#include <fstream>

namespace sk {

std::shared_ptr<Material> Material::Create(std::string shader) {
  auto m = std::make_shared<Material>();
  m->SetShader(std::move(shader));
  m->SetColor(Color::White);
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // The copy has its own property list but points to the same textures. Its revision starts over,
  // so revisions of two different materials say nothing about each other.
  m->revision_ = 1;
  return m;
}

void Material::SetShader(std::string shader) {
  shader_ = std::move(shader);
  ++revision_;
}

const MaterialProperty* Material::Find(std::string_view name) const {
  for (const MaterialProperty& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

MaterialProperty& Material::Slot(std::string_view name, MaterialPropertyKind kind) {
  // Raised on each request for a slot, even if the caller then writes the value already there.
  ++revision_;
  for (MaterialProperty& p : properties_)
    if (p.name == name) {
      if (p.kind != kind) {
        // A name has one kind at a time. Starting from a fresh property drops the value of the old
        // kind, such as a texture that would otherwise be kept alive; the name is moved out first
        // because the assignment overwrites it.
        MaterialProperty fresh;
        fresh.name = std::move(p.name);
        fresh.kind = kind;
        p = std::move(fresh);
      }
      return p;
    }
  MaterialProperty& p = properties_.emplace_back();
  p.name = std::string(name);
  p.kind = kind;
  return p;
}

bool Material::HasProperty(std::string_view name, MaterialPropertyKind kind) const {
  const MaterialProperty* p = Find(name);
  return p && p->kind == kind;
}

void Material::SetFloat(std::string_view name, float value) { Slot(name, MaterialPropertyKind::Float).number = value; }
float Material::GetFloat(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  // A name last set as another kind reads like a missing one: after SetColor on it, GetFloat gives
  // 0.
  return p && p->kind == MaterialPropertyKind::Float ? p->number : 0.0f;
}

void Material::SetColor(std::string_view name, Color value) { Slot(name, MaterialPropertyKind::Color).color = value; }
Color Material::GetColor(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  return p && p->kind == MaterialPropertyKind::Color ? p->color : Color{};
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  Slot(name, MaterialPropertyKind::Texture).texture = std::move(texture);
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  return p && p->kind == MaterialPropertyKind::Texture ? p->texture : nullptr;
}

namespace {

// Fails with "<member>: <reason>"; the caller puts the file name in front.
struct MemberError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const Json& RequireObject(const Json& j, const char* member) {
  if (!j.is_object()) throw MemberError(std::string(member) + ": expected an object of named values, got " + JsonTypeName(j));
  return j;
}

Color ReadColor(const Json& j, const std::string& member) {
  Color c;
  LoadContext ctx;
  try {
    FieldCodec<Color>::Load(c, ViewOf(j), ctx);
  } catch (const FieldError& e) {
    // Turned into a MemberError because that is the type FromJson catches, and to put the member's
    // path in front of the reason.
    throw MemberError(member + ": " + e.what());
  }
  return c;
}

std::shared_ptr<Texture> ReadTexture(const Json& j, const std::string& member) {
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    throw MemberError(member + ": expected the path of a texture (a text), got " + JsonTypeName(j));
  std::string error;
  auto t = Assets::LoadNamedInFile<Texture>(j.get<std::string>(), &error);
  if (!t) throw MemberError(member + ": " + error);
  return t;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const Json& json, const std::string& name, std::string& error) {
  if (!json.is_object()) {
    error = name + ": a material is a JSON object, got " + JsonTypeName(json);
    return nullptr;
  }
  // Members the JSON leaves out keep what Create set. The material stays local until the end, so
  // an error halfway through discards it whole.
  auto m = Create();
  m->SetName(name);
  try {
    for (auto it = json.begin(); it != json.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      if (key == "shader") {
        if (!v.is_string()) throw MemberError("shader: expected a text, got " + JsonTypeName(v));
        m->SetShader(v.get<std::string>());
      } else if (key == "color") {
        m->SetColor(ReadColor(v, key));
      } else if (key == "mainTexture") {
        m->SetMainTexture(ReadTexture(v, key));
      } else if (key == "floats") {
        for (auto& [prop, value] : RequireObject(v, "floats").items()) {
          // The path is built up on the way out: a text under "gloss" in a.json reports "a.json:
          // floats.gloss: expected a number, got ...".
          if (!value.is_number()) throw MemberError("floats." + prop + ": expected a number, got " + JsonTypeName(value));
          m->SetFloat(prop, value.get<float>());
        }
      } else if (key == "colors") {
        for (auto& [prop, value] : RequireObject(v, "colors").items())
          m->SetColor(prop, ReadColor(value, "colors." + prop));
      } else if (key == "textures") {
        for (auto& [prop, value] : RequireObject(v, "textures").items())
          m->SetTexture(prop, ReadTexture(value, "textures." + prop));
      } else {
        // Refused rather than skipped, so a misspelt member shows up as an error instead of a
        // silently missing value.
        throw MemberError(key + ": unknown member (known: shader, color, mainTexture, floats, colors, textures)");
      }
    }
  } catch (const MemberError& e) {
    error = name + ": " + e.what();
    return nullptr;
  }
  // The setters above raised the revision once per member or more; a loaded material starts at 1,
  // as a clone does.
  m->revision_ = 1;
  return m;
}

std::shared_ptr<Material> AssetTraits<Material>::Load(const std::string& fullPath, std::string& error) {
  const std::string name = Assets::DisplayName(fullPath);
  std::string text;
  const InputFileRead read = ReadInputFile(fullPath, text);
  if (!read.ok()) {
    error = name + ": " + (read.status == InputFileStatus::CannotOpen ? "cannot open the file" : DescribeInputFileProblem(read));
    return nullptr;
  }
  Json j;
  if (std::string problem; !JsonUtility::Parse(text, name, j, problem)) {
    // The place and the reason, after the file's name.
    error = name + ": not valid JSON (" + problem.substr(std::min(problem.size(), name.size() + 2)) + ")";
    return nullptr;
  }
  return Material::FromJson(j, name, error);
}

}  // namespace sk
