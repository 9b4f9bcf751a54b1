// What a drawn object looks like: the shared materials its mesh is drawn with (one per sub-mesh, in order)
// and whether it is shown. Hiding a renderer hides only the drawing; the object and its behaviours go on.
// An object that is inactive is not drawn whatever the flag says.
#pragma once

#include "engine/core/component.h"
#include "engine/fx/material.h"

#include <vector>

namespace sk {

class Renderer final : public Component {
  SK_COMPONENT(Renderer)
 public:
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Shown now: the flag is set and the object is active in the hierarchy.
  bool IsDrawn() const;

  // The first material, or null.
  Material* GetMaterial() const { return materials_.empty() ? nullptr : materials_.front().Get(); }
  void SetMaterial(Asset<Material> material);
  const std::vector<Asset<Material>>& GetMaterials() const { return materials_; }
  void SetMaterials(std::vector<Asset<Material>> materials) { materials_ = std::move(materials); }

  void Reflect(FieldVisitor& v) override;

 private:
  std::vector<Asset<Material>> materials_;
  bool visible_ = true;
};

}  // namespace sk
