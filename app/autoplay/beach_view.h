// What the built-in player sees of the game scene: the contestant (where she is, her tan, the points she
// wears) and every beach object that can still act on her, by its contact volume, plus the movement's
// steering settings. Objects whose contact volume is switched off (taken, spent, struck) are left out.
#pragma once

#include "app/autoplay/drag_driver.h"
#include "app/autoplay/steering.h"

#include <optional>
#include <string_view>

namespace sk {

class Component;
class Engine;

// False when the scene has no contestant to steer.
bool ReadBeachView(Engine& engine, SteerView& view);
// The movement's sensitivity and smoothing, for the drag; false without a contestant.
bool ReadDragTuning(Engine& engine, DragTuning& tuning);

// A reflected number field of a component, read by name; empty when there is none.
std::optional<float> ReflectedNumber(Component& component, std::string_view field);

}  // namespace sk
