/*
 * Registers the event-recording behaviour in one source file, since several tests include its
 * header.
 */
#include "tests/engine/anim/animator_test_util.h"

namespace sk::anim_test {
SK_REGISTER_COMPONENT(AnimEventLog)
}  // namespace sk::anim_test
