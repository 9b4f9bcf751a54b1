// Placing an interface element over a point of the 3D world. The game's canvases are overlays on the screen,
// so the answer is where the main camera shows the point: pixel x and y from the screen's bottom-left and the
// distance in front of the camera (negative behind it, where nothing should be placed).
#pragma once

#include "engine/core/math.h"

namespace sk {

class UiRect;

namespace CanvasExtensions {

// Throws std::invalid_argument naming the element when its parent is not a UiRect. Without a main camera
// there is nowhere to project from: the origin.
Vec3 GetRectPositionFromWorldPosition(Vec3 worldPosition, const UiRect& rect);

}  // namespace CanvasExtensions
}  // namespace sk
