// A texture swap: puts one texture on the main-texture slot of a list of shared materials, so the change
// shows on every renderer that uses them.
#pragma once

#include "engine/fx/material.h"
#include "engine/fx/texture.h"
#include "engine/serial/assets.h"

#include <vector>

namespace sk {

class ReplaceTextureInfo {
 public:
  const Asset<sk::Texture>& GetTexture() const { return _texture; }
  const std::vector<Asset<Material>>& GetMaterials() const { return _materials; }

  // In list order; an empty material slot is skipped.
  void Apply() const;

  void Reflect(FieldVisitor& v) {
    v.Field("_texture", _texture);
    v.Field("_materials", _materials);
  }

  // For scenes built in code.
  void Set(Asset<sk::Texture> texture, std::vector<Asset<Material>> materials) {
    _texture = std::move(texture);
    _materials = std::move(materials);
  }

 private:
  Asset<sk::Texture> _texture;
  std::vector<Asset<Material>> _materials;
};

}  // namespace sk
