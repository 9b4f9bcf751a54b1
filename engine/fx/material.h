// A material: the look of a surface as named float, colour and texture properties read by its shader.
// Materials are shared assets (Assets::Load<Material>("Materials/Skin")): everyone who loads the same path
// holds the same material, so a change shows everywhere it is used. The main colour and texture are the
// properties "_Color" and "_MainTex". Every change bumps Revision(), so a renderer re-reads only when needed.
//
// File format (JSON, extension .json, paths relative to the assets root):
//   { "shader": "Skin",                      name of the shader, default "Standard"
//     "color": [1, 1, 1, 1] or "#RRGGBB[AA]", the main colour, default opaque white
//     "mainTexture": "Textures/skin.png",     the main texture, optional
//     "floats":   { "_TanAmount": 0 },
//     "colors":   { "_TanColor": "#C08040" },
//     "textures": { "_DetailTex": "Textures/detail.png" } }
// Every member is optional; an unknown member, a value of the wrong kind or a texture that fails to load
// refuses the file with one error line naming the file and the member.
#pragma once

#include "engine/core/color.h"
#include "engine/fx/texture.h"
#include "engine/serial/assets.h"
#include "engine/serial/json_fwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class MaterialPropertyKind { Float, Color, Texture };

struct MaterialProperty {
  std::string name;
  MaterialPropertyKind kind = MaterialPropertyKind::Float;
  float number = 0.0f;
  Color color;
  std::shared_ptr<Texture> texture;
};

class Material {
 public:
  static constexpr const char* kColor = "_Color";
  static constexpr const char* kMainTexture = "_MainTex";
  static constexpr const char* kDefaultShader = "Standard";

  // A new material of its own (not a shared asset), main colour opaque white.
  static std::shared_ptr<Material> Create(std::string shader = kDefaultShader);
  // Reads the file format above; `name` is used in messages.
  static std::shared_ptr<Material> FromJson(const Json& json, const std::string& name, std::string& error);
  // A separate copy with the same properties, for a look that must not spread to other users.
  std::shared_ptr<Material> Clone() const;

  const std::string& Shader() const { return shader_; }
  void SetShader(std::string shader);
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Setting a property of another kind under the same name replaces it. Reads of a missing property, or of
  // one of another kind, give 0, transparent black or null.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  Color GetColor(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
  bool HasProperty(std::string_view name, MaterialPropertyKind kind) const;

  Color GetColor() const { return GetColor(kColor); }
  void SetColor(Color value) { SetColor(kColor, value); }
  std::shared_ptr<Texture> GetMainTexture() const { return GetTexture(kMainTexture); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTexture, std::move(texture)); }

  // In the order they were first set, for a renderer uploading its uniforms.
  const std::vector<MaterialProperty>& Properties() const { return properties_; }
  std::uint64_t Revision() const { return revision_; }

 private:
  const MaterialProperty* Find(std::string_view name) const;
  MaterialProperty& Slot(std::string_view name, MaterialPropertyKind kind);

  std::string shader_ = kDefaultShader;
  std::string name_;
  // A handful of properties per material: a list searched in order beats a map at this size.
  std::vector<MaterialProperty> properties_;
  std::uint64_t revision_ = 1;
};

template <>
struct AssetTraits<Material> {
  static constexpr const char* kExtension = ".json";
  static std::shared_ptr<Material> Load(const std::string& fullPath, std::string& error);
};

}  // namespace sk

SK_ENUM(sk::MaterialPropertyKind, Float, Color, Texture)
