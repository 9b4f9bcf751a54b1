/*
 * Projects a world point through the main camera onto the screen; the element only supplies the
 * parent that is checked.
 */
#include "app_core/extensions/canvas_extensions.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sk::CanvasExtensions {

Vec3 GetRectPositionFromWorldPosition(Vec3 worldPosition, const UiRect& rect) {
  const SceneObject* parent = rect.GetObject().Parent();
  // Checked before the camera is looked up, so a wrongly parented element throws even when there
  // is no main camera.
  if (!parent || !parent->GetComponent<UiRect>())
    throw std::invalid_argument(
        fmt::format("'{}': the parent of the element is not a UI rectangle", rect.GetObject().Name()));
  const Camera* camera = Camera::Main();
  if (!camera) return Vec3(0.0f);
  return camera->WorldToScreenPoint(worldPosition, Canvas::ScreenSize());
}

}  // namespace sk::CanvasExtensions
