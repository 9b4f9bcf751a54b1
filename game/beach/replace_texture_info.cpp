/*
 * Sets the same shared texture on each material present in the list.
 */
#include "game/beach/replace_texture_info.h"

namespace sk {

void ReplaceTextureInfo::Apply() const {
  for (const Asset<Material>& material : _materials)
    if (material) material->SetMainTexture(_texture.Shared());
}

}  // namespace sk
