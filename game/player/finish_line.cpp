#include "game/player/finish_line.h"

namespace sk {

bool FinishLinePosition(Vec3& out) { return false; }

}  // namespace sk
