// Scenes set the beach and finish objects by field name; every name a scene file may carry must be there.
#include "engine/serial/reflect.h"
#include "engine/serial/type_info.h"
#include "game/beach/crab.h"
#include "game/beach/equippable_item.h"
#include "game/beach/ice_tank.h"
#include "game/beach/litter.h"
#include "game/beach/seagull.h"
#include "game/beach/sunscreen.h"
#include "game/beach/sunscreen_animation_handler.h"
#include "game/finish/audience_character.h"
#include "game/finish/finish_trigger.h"
#include "game/finish/girl_animation_handler.h"
#include "game/finish/pedestal.h"
#include "game/finish/spotlight_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sk {
namespace {

// Checks that the component types which scene files refer to by name can be created from the
// registry and expose the field names those files use. Each row gives a type name and its fields;
// the test looks the type up, creates an instance without any scene, and lists its fields through
// Reflect.
struct Case {
  const char* type;
  std::vector<std::string> fields;
};

TEST(BeachSceneFieldsTest, EveryComponentCarriesItsSceneFields) {
  const Case cases[] = {
      {"EquippableItem", {"_pointType", "_trigger", "_animator"}},
      {"Sunscreen", {"_animator", "_trigger", "_tanReduceAmount", "_tanReduceDuration"}},
      {"SunscreenAnimationHandler", {"_ps"}},
      {"IceTank", {"_trigger", "_type", "_animator", "_tanDecreaseAmount", "_tanDecreaseDuration", "_particleSystem"}},
      {"Crab", {"_animator", "_isStatic", "_moveRange", "_moveSpeed", "_startRandom", "_startLeft", "_trigger",
                "_impactPoints"}},
      {"Seagull", {"_trigger", "_animator", "_litterSpawnPoint", "_litterPrefab", "_movePointsOffsets", "_moveDuration"}},
      {"Litter", {"_litterParticle", "_damagablePoints", "_rigidbody", "_fallSpeed", "_lerpChase"}},
      {"FinishTrigger", {"_pedestals", "_competitionGirls", "_startTransform", "_equippedItemsForWin", "_moveDuration"}},
      {"Pedestal", {"_startPosY", "_endPosY", "_moveDuration", "_placePosition"}},
      {"AudienceCharacter", {"_startAnimation", "_animator"}},
      {"AudienceCharacters", {"_animationsCount"}},
      {"SpotlightController", {"_yRotTransform", "_xRotTransform", "_rotationYDelay", "_rotationXDelay",
                               "_randomYRotationRange", "_randomXRotationRange"}},
      {"GirlAnimationHandler", {"_leftLegPS", "_rightLegPS", "_leftFootDummy", "_RightFootDummy", "_spawnOffset"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* type = TypeRegistry::Find(c.type);
    // The pointer is used on the next line, so a missing type ends the whole test here and the
    // rows after it are not checked in that run.
    ASSERT_NE(type, nullptr) << "registered by name";
    std::unique_ptr<Component> component = type->create();
    FieldLister lister;
    // FieldLister collects the name of each field that Reflect visits, so no scene data is needed.
    component->Reflect(lister);
    std::set<std::string> names;
    for (const FieldSlot& f : lister.fields) names.insert(f.name);
    // The check goes one way: a component may have more fields than the row lists, but renaming or
    // dropping a listed one fails. Names must match exactly, including upper and lower case, as in
    // _RightFootDummy next to _leftFootDummy.
    for (const std::string& f : c.fields) EXPECT_TRUE(names.count(f)) << f;
  }
}

}  // namespace
}  // namespace sk
