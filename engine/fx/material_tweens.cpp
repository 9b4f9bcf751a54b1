/*
 * Animates one named colour or float property of a material by wrapping it in a getter and setter
 * pair handed to TweenColor or TweenFloat. Both entry points first pass through Bind, which logs a
 * missing input and yields null, and then they return an empty Tween. The two callables share the
 * binding, and through it the material, for as long as either is kept.
 */
#include "engine/fx/material_tweens.h"

#include "engine/core/log.h"
#include "engine/fx/material.h"

namespace sk {
namespace {

// Shared by the getter and the setter: one small allocation per tween, and both callables stay in place.
struct Binding {
  std::shared_ptr<Material> material;
  std::string property;
};

// The material is checked before the property name because the second message reads the material's
// own name.
std::shared_ptr<Binding> Bind(std::shared_ptr<Material> material, std::string property, const char* what) {
  if (!material) {
    Log::Error("{}: no material given; no tween made", what);
    return nullptr;
  }
  if (property.empty()) {
    Log::Error("{}: no property name given for material '{}'; no tween made", what, material->Name());
    return nullptr;
  }
  return std::make_shared<Binding>(Binding{std::move(material), std::move(property)});
}

}  // namespace

Tween TweenMaterialColor(std::shared_ptr<Material> material, std::string property, Color to, float duration,
                         Object* target) {
  auto b = Bind(std::move(material), std::move(property), "TweenMaterialColor");
  if (!b) return {};
  return TweenColor(target, [b] { return b->material->GetColor(b->property); },
                    [b](Color c) { b->material->SetColor(b->property, c); }, to, duration);
}

Tween TweenMaterialFloat(std::shared_ptr<Material> material, std::string property, float to, float duration,
                         Object* target) {
  auto b = Bind(std::move(material), std::move(property), "TweenMaterialFloat");
  if (!b) return {};
  return TweenFloat(target, [b] { return b->material->GetFloat(b->property); },
                    [b](float f) { b->material->SetFloat(b->property, f); }, to, duration);
}

}  // namespace sk
