// Which interface element is under a screen point. Canvases are taken in draw order (ascending sortOrder,
// then scene order) and each canvas's tree in draw order (a parent before its children, earlier siblings
// before later ones), so the last element drawn over a point is the topmost. Targets are active elements
// with a rectangle that either carry an enabled graphic marked as a raycast target or are an enabled button
// or tap area; a group that does not block raycasts hides its whole subtree from the pointer.
#pragma once

#include "engine/core/math.h"

#include <vector>

namespace sk {

class Canvas;
class SceneObject;

// The canvases of the loaded scenes that are roots of interface trees, in draw order.
std::vector<Canvas*> UiCanvasesInDrawOrder();

// Every target under the point, topmost first.
std::vector<SceneObject*> UiRaycastAll(Vec2 screenPixels);
// The topmost target under the point, or null.
SceneObject* UiRaycast(Vec2 screenPixels);
// The same, worked out once per frame and point, so that every control reading the pointer in a frame gets
// one answer (and a screen full of buttons costs one walk, not one each). Changes made later in the same
// frame count from the next one, unless they removed a hit object.
SceneObject* UiRaycastThisFrame(Vec2 screenPixels);

// The object of the nearest enabled button or tap area at or above the hit object: the one a press on the
// hit goes to. Null when there is none.
SceneObject* UiPressHandlerOf(SceneObject* hit);

}  // namespace sk
