/*
 * Combines the visible flag with the object's active state to decide drawing, and replaces only
 * the first material, leaving those of further sub-meshes as they were.
 */
#include "engine/fx/renderer.h"

#include "engine/core/scene_object.h"

namespace sk {

bool Renderer::IsDrawn() const { return visible_ && GetObject().ActiveInHierarchy(); }

void Renderer::SetMaterial(Asset<Material> material) {
  if (materials_.empty()) materials_.push_back(std::move(material));
  else materials_.front() = std::move(material);
}

void Renderer::Reflect(FieldVisitor& v) {
  v.Field("materials", materials_);
  v.Field("visible", visible_);
}

SK_REGISTER_COMPONENT(Renderer)

}  // namespace sk
