// The camera: which one is main, where world points land on the viewport, and clip planes that stay usable
// whatever the data says.
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(Camera, MainIsTheFirstEnabledCameraOnAnActiveObject) {
  Engine engine;
  EXPECT_EQ(Camera::Main(engine), nullptr);
  Camera* first = engine.CreateObject("first")->AddComponent<Camera>();
  Camera* second = engine.CreateObject("second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine), first);
  first->GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(engine), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::Main(engine), nullptr);
  first->GetObject().SetActive(true);
  EXPECT_EQ(Camera::Main(engine), first);
  engine.DestroyNow(&first->GetObject());
  EXPECT_EQ(Camera::Main(engine), nullptr);
}

TEST(Camera, WorldPointsLandWhereALookAlongPlusZPutsThem) {
  Engine engine;
  SceneObject* o = engine.CreateObject("camera");
  Camera* camera = o->AddComponent<Camera>();
  camera->SetFieldOfView(90);
  o->GetTransform().SetPosition({0, 1, 0});
  const float aspect = 0.5f;  // portrait: half as wide as high
  const struct { const char* what; glm::vec3 world; glm::vec3 expected; } cases[] = {
      {"ahead", {0, 1, 10}, {0.5f, 0.5f, 10}},
      {"up at 45 degrees, the top edge", {0, 11, 10}, {0.5f, 1.0f, 10}},
      {"right at the side edge", {5, 1, 10}, {1.0f, 0.5f, 10}},
      {"left", {-2.5f, 1, 10}, {0.25f, 0.5f, 10}},
      {"behind", {0, 1, -4}, {0.5f, 0.5f, -4}},
  };
  for (const auto& c : cases) {
    const glm::vec3 v = camera->WorldToViewportPoint(c.world, aspect);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.what;
  }
  // Turned to face +x, a point on +x is straight ahead; pixels scale the viewport.
  o->GetTransform().SetEulerAngles({0, 90, 0});
  const glm::vec3 s = camera->WorldToScreenPoint({7, 1, 0}, {540, 960});
  EXPECT_NEAR(s.x, 270, 1e-2f);
  EXPECT_NEAR(s.y, 480, 1e-2f);
  EXPECT_NEAR(s.z, 7, 1e-4f);
  // Pitched 18 degrees (positive x looks down), the point 18 degrees below ahead is in the middle.
  o->GetTransform().SetEulerAngles({18, 0, 0});
  const glm::vec3 below = camera->WorldToViewportPoint({0, 1 - 8 * std::tan(glm::radians(18.0f)), 8}, aspect);
  EXPECT_NEAR(below.x, 0.5f, 1e-4f);
  EXPECT_NEAR(below.y, 0.5f, 1e-4f);
}

TEST(Camera, ClipPlanesAndFieldOfViewFromBadDataStayUsable) {
  Engine engine;
  Camera* camera = engine.CreateObject("camera")->AddComponent<Camera>();
  const struct { float fov, nearClip, farClip; } cases[] = {
      {0, 0, 0}, {-30, -1, -5}, {500, 10, 1}, {std::nanf(""), std::nanf(""), std::nanf("")},
      {60, 0.3f, std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) {
    camera->SetFieldOfView(c.fov);
    camera->SetClipPlanes(c.nearClip, c.farClip);
    EXPECT_GT(camera->UsedNear(), 0.0f);
    EXPECT_GT(camera->UsedFar(), camera->UsedNear());
    EXPECT_GT(camera->UsedFieldOfView(), 0.0f);
    EXPECT_LT(camera->UsedFieldOfView(), 180.0f);
    const glm::mat4 p = camera->ProjectionMatrix(0.5625f);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
  }
}

// GL clips depth at -1..1; the renderer's view-volume culling and every projection in the tree must agree,
// so the project-wide GLM default may not switch to 0..1 (GLM checks only whether that flag is defined).
TEST(Camera, NearAndFarPlanesLandOnGlDepthRangeAsTheTreeDefaultDoes) {
  Engine engine;
  Camera* camera = engine.CreateObject("camera")->AddComponent<Camera>();
  camera->SetClipPlanes(0.5f, 200.0f);
  const float aspect = 0.5625f;
  const glm::mat4 p = camera->ProjectionMatrix(aspect);
  const auto depthAt = [&](float distance) {
    const glm::vec4 clip = p * glm::vec4(0, 0, -distance, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(depthAt(0.5f), -1.0f, 1e-4f);
  EXPECT_NEAR(depthAt(200.0f), 1.0f, 1e-4f);
  const glm::mat4 byDefault = glm::perspective(glm::radians(camera->UsedFieldOfView()), aspect, 0.5f, 200.0f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(byDefault[i][j], p[i][j]) << i << "," << j;
}

}  // namespace
}  // namespace sk
