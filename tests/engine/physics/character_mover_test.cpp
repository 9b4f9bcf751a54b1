// The character mover on the ground, against walls, off edges, up steps and slopes, under ceilings.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// Drives a CharacterMover over simple box scenery and checks where it ends up and which contacts
// it reports. Each test gets a new engine with a ground box and a mover, adds its own obstacles
// and calls Walk, which alternates an engine frame with one Move, or calls Move directly. The
// vertical speed lives in the fixture and carries over between Walk calls, so consecutive calls
// continue one motion, and a test that places the mover for another case zeroes it first.
constexpr float kDt = 1.f / 60.f;

class MoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0 and the height of the
    // feet is directly the height above the ground.
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject* o = engine.CreateObject("Hero");
    mover = o->AddComponent<CharacterMover>();
    mover->SetCenter({0, 1, 0});  // the object's origin at the feet
  }
  void TearDown() override { EXPECT_EQ(engine.System<PhysicsWorld>().Validate(), ""); }

  SceneObject* Solid(const std::string& name, Vec3 center, Vec3 size, Quat rotation = QuatIdentity()) {
    SceneObject* o = engine.CreateObject(name);
    o->GetTransform().SetPosition(center);
    o->GetTransform().SetRotation(rotation);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  Vec3 Feet() const { return mover->GetTransform().Position(); }
  // Writes the transform instead of calling Move, and leaves verticalSpeed as it was; a new case
  // must reset that itself.
  void PlaceAt(Vec3 p) { mover->GetTransform().SetPosition(p); }

  // Walks at a level velocity for some frames with gravity as the game applies it: a small constant push
  // down while grounded, falling speed growing otherwise. Returns the highest x reached.
  float Walk(Vec3 velocity, int frames) {
    float maxX = -kInfinity;
    for (int i = 0; i < frames; ++i) {
      engine.Frame(1.0 / 60.0);
      // IsGrounded tells of the previous Move. The -5 push asks for 5 / 60 = 0.083 down per frame,
      // which keeps touching the ground so that the next frame is grounded too; in the air each
      // frame adds -9.81 / 60 = -0.16 instead.
      verticalSpeed = mover->IsGrounded() ? -5.f : verticalSpeed + PhysicsWorld::Gravity().y * kDt;
      mover->Move(velocity * kDt + Vec3(0, verticalSpeed * kDt, 0));
      maxX = std::max(maxX, Feet().x);
    }
    return maxX;
  }

  Engine engine;
  CharacterMover* mover = nullptr;
  float verticalSpeed = 0;
};

TEST_F(MoverTest, LandsAndRestsOnFlatGround) {
  PlaceAt({0, 0.5f, 0});
  Walk({0, 0, 0}, 60);
  EXPECT_TRUE(mover->IsGrounded());
  EXPECT_TRUE(HasFlag(mover->Flags(), CollisionFlags::Below));
  float lo = kInfinity, hi = -kInfinity;
  for (int i = 0; i < 120; ++i) {
    Walk({0, 0, 0}, 1);
    lo = std::min(lo, Feet().y);
    hi = std::max(hi, Feet().y);
    ASSERT_TRUE(mover->IsGrounded()) << "frame " << i;
  }
  EXPECT_NEAR(lo, mover->SkinWidth(), 1e-3f) << "rests a skin's width above the ground";
  EXPECT_LT(hi - lo, 1e-4f) << "and does not jitter";
  EXPECT_NEAR(mover->Velocity().y, 0.f, 1e-3f);

  Walk({3, 0, 4}, 60);
  EXPECT_NEAR(Feet().y, mover->SkinWidth(), 1e-3f) << "walking stays on top";
  EXPECT_NEAR(Feet().x, 3.f, 0.1f);
  EXPECT_NEAR(Feet().z, 4.f, 0.1f);
  EXPECT_NEAR(glm::length(mover->Velocity() - Vec3(3, 0, 4)), 0.f, 1e-2f) << "velocity of the last move";
  // Contacts are those of the last Move alone, so a zero move also clears the grounded state.
  // Without its constant push down, Walk would lose the ground in the same way.
  EXPECT_EQ(mover->Move({0, 0, 0}), CollisionFlags::None) << "a move that touches nothing reports nothing";
  EXPECT_FALSE(mover->IsGrounded());
}

TEST_F(MoverTest, SlidesAlongAWallAndNeverPassesIt) {
  Solid("Wall", {3.5f, 2.5f, 0}, {1, 5, 40});
  PlaceAt({0, 0.02f, 0});
  // The near face of the wall is at x = 3. In 90 frames the mover would reach x = 6 and z = 6
  // unhindered, so z above 5.5 shows that the wall took only the x part.
  float maxX = Walk({4, 0, 4}, 90);
  EXPECT_LE(maxX, 3.f - mover->Radius() + 1e-3f);
  EXPECT_NEAR(Feet().x, 3.f - mover->Radius() - mover->SkinWidth(), 1e-2f) << "pressed against the wall";
  EXPECT_GT(Feet().z, 5.5f) << "sliding along it";
  EXPECT_TRUE(HasFlag(mover->Flags(), CollisionFlags::Sides));
  EXPECT_TRUE(mover->IsGrounded());

  // One huge shove in a single call is walked in small steps, so it cannot tunnel through.
  mover->Move({50, 0, 0});
  EXPECT_LT(Feet().x, 3.f);
}

TEST_F(MoverTest, FallsOffAnEdge) {
  // The ground reaches to x = 20 and would catch the mover beyond the ledge, so it goes first.
  engine.DestroyNow(engine.FindObject("Ground"));
  Solid("Ledge", {-4, -0.5f, 0}, {10, 1, 10});  // its top ends at x = 1
  PlaceAt({0, 0.02f, 0});
  Walk({0, 0, 0}, 5);
  ASSERT_TRUE(mover->IsGrounded());
  Walk({3, 0, 0}, 20);  // to x = 1: still standing
  EXPECT_TRUE(mover->IsGrounded());
  Walk({3, 0, 0}, 60);
  EXPECT_FALSE(mover->IsGrounded());
  EXPECT_LT(Feet().y, -2.f) << "falling under gravity";
  EXPECT_LT(mover->Velocity().y, -5.f);
}

TEST_F(MoverTest, StepsUpLowObstaclesOnly) {
  struct Case {
    float stepHeight;
    float moverRadius;
    bool climbs;
  };
  const std::vector<Case> cases = {
      {0.1f, 0.5f, true},   // rides up on the rounded bottom
      {0.28f, 0.5f, true},  // just under the 0.3 step offset
      {0.45f, 0.5f, false},
      {1.0f, 0.5f, false},
      {0.25f, 0.1f, true},  // taller than a thin mover's cap: needs the lifted try
  };
  for (const Case& c : cases) {
    std::string name = "step " + std::to_string(c.stepHeight) + " radius " + std::to_string(c.moverRadius);
    SceneObject* step = Solid("Step", {4, c.stepHeight / 2, 0}, {4, c.stepHeight, 10});  // from x = 2 to 6
    mover->SetRadius(c.moverRadius);
    PlaceAt({0, 0.02f, 0});
    verticalSpeed = 0;
    Walk({0, 0, 0}, 5);
    // At 2 units a second for 2 seconds a climbing mover gets to about x = 4, on top of the step;
    // a blocked one stops a radius short of x = 2.
    Walk({2, 0, 0}, 120);
    if (c.climbs) {
      EXPECT_GT(Feet().x, 3.5f) << name;
      EXPECT_NEAR(Feet().y, c.stepHeight + mover->SkinWidth(), 0.02f) << name;
      EXPECT_TRUE(mover->IsGrounded()) << name;
    } else {
      EXPECT_LT(Feet().x, 2.f - c.moverRadius + 1e-3f) << name;
      EXPECT_NEAR(Feet().y, mover->SkinWidth(), 0.02f) << name;
      EXPECT_TRUE(HasFlag(mover->Flags(), CollisionFlags::Sides)) << name;
    }
    engine.DestroyNow(step);
  }
}

TEST_F(MoverTest, ClimbsWalkableSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : std::vector<Case>{{30, true}, {60, false}}) {
    // A ramp whose top face starts on the ground at x = 2 and rises toward +x.
    Quat tilt = AngleAxis(c.degrees, {0, 0, 1});
    Vec3 along = tilt * Vec3(1, 0, 0), up = tilt * Vec3(0, 1, 0);
    // Start at the foot of the top face, go half the length along it and half the thickness down
    // into the ramp. At 30 degrees the centre is (6.58, 2.07, 0).
    SceneObject* ramp = Solid("Ramp", Vec3(2, 0, 0) + along * 5.f - up * 0.5f, {10, 1, 10}, tilt);
    PlaceAt({0, 0.02f, 0});
    verticalSpeed = 0;
    // 150 frames cover 5 units on the level; at x = 5 the 30 degree face is 3 * tan 30 = 1.73
    // high, so a climber passes the limit of 1.5.
    Walk({2, 0, 0}, 150);
    std::string name = std::to_string(c.degrees) + " degrees";
    if (c.climbs) {
      EXPECT_GT(Feet().y, 1.5f) << name;
      EXPECT_TRUE(mover->IsGrounded()) << name;
    } else {
      EXPECT_LT(Feet().y, 0.35f) << name;
      EXPECT_LT(Feet().x, 2.f) << name;
    }
    engine.DestroyNow(ramp);
  }
}

TEST_F(MoverTest, StopsUnderACeiling) {
  Solid("Ceiling", {0, 3, 0}, {10, 1, 10});  // its underside at y = 2.5
  PlaceAt({0, 0.02f, 0});
  CollisionFlags f = mover->Move({0, 2, 0});
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
  EXPECT_NEAR(Feet().y + mover->Height(), 2.5f - mover->SkinWidth(), 1e-3f);
}

TEST_F(MoverTest, IgnoresTriggersAndItsOwnColliders) {
  SceneObject* zone = engine.CreateObject("Zone");
  zone->GetTransform().SetPosition({2, 1, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetSize({1, 2, 4});
  box->SetIsTrigger(true);
  SceneObject* hat = engine.CreateObject("Hat", &mover->GetTransform());
  // The hat reaches from 0.3 to 0.9 ahead of the mover's origin, in the walking direction, so
  // counting it as an obstacle would hold the mover back.
  hat->GetTransform().SetLocalPosition({0.6f, 1, 0});
  hat->AddComponent<SphereCollider>()->SetRadius(0.3f);  // a solid part of the mover itself
  PlaceAt({0, 0.02f, 0});
  Walk({2, 0, 0}, 60);
  EXPECT_NEAR(Feet().x, 2.f, 0.05f) << "walked through the trigger";
  EXPECT_EQ(mover->AttachedBody(), mover);
}

TEST_F(MoverTest, RefusesBadDisplacementsAndMovesWhileDisabled) {
  LogCapture capture;
  Vec3 before = Feet();
  EXPECT_EQ(mover->Move({std::nanf(""), 0, 0}), CollisionFlags::None);
  mover->SetEnabled(false);
  EXPECT_EQ(mover->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(Feet(), before);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_NE(capture.Lines()[0].text.find("finite displacement"), std::string::npos);
  EXPECT_NE(capture.Lines()[1].text.find("not enabled"), std::string::npos);
}

}  // namespace
}  // namespace sk
