// Tweens of a shared material's named colour or float property, from the value it holds when the tween's
// delay ends. Materials are shared assets: the change shows on everything that uses the material, and the
// tween keeps the material alive while it runs. With a target object, the tween ends quietly once the object
// is destroyed (the owner whose look it animates). A null material or an empty property name gets an error
// line and an empty handle.
#pragma once

#include "engine/core/color.h"
#include "engine/tween/tweens.h"

#include <memory>
#include <string>

namespace sk {

class Material;

Tween TweenMaterialColor(std::shared_ptr<Material> material, std::string property, Color to, float duration,
                         Object* target = nullptr);
Tween TweenMaterialFloat(std::shared_ptr<Material> material, std::string property, float to, float duration,
                         Object* target = nullptr);

}  // namespace sk
