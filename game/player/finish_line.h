// Where the current level's finish line stands, for the run progress. The one place the player's code reads
// the finish line, so the tan model does not depend on how the finish is built.
#pragma once

#include "engine/core/math.h"

namespace sk {

// The live finish line's world position; false when no finish line is enabled.
bool FinishLinePosition(Vec3& out);

}  // namespace sk
