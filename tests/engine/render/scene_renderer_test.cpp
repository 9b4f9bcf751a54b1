// The scene renderer on the offscreen context: a small beach drawn through its camera, checked on pixels
// that must hold, objects of one material and mesh drawn in one call, and what is out of view not drawn.
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/fx/material.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/renderer.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_shape.h"
#include "engine/render/scene_renderer.h"
#include "tests/engine/render/gl_test_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sk {
namespace {

using testing::PixelAt;
using testing::Rgba;

// Draws small scenes through SceneRenderer into an offscreen frame, then checks pixels and the
// counters in Stats(). Beach supplies the engine, camera and ground, AddShape puts objects on it,
// and WorldToScreenPoint tells which pixel a world point should land on. That point counts y up
// from the bottom while the rows read back start at the top, so the row is height - 1 - y. The GL
// context has to be open before Init, and pixels are read only after a Draw. Several tests draw
// once for a baseline, change one thing and draw again.
Asset<Material> MakeMaterial(const std::string& shader, Color colour) {
  auto m = Material::Create(shader);
  m->SetColor(colour);
  return Asset<Material>("", m);
}

// The position is the middle of the shape, so a box 2 high needs y = 1 to stand on the sand. The
// engine keeps the object; the returned pointer is good until that object is destroyed.
SceneObject* AddShape(Engine& engine, const char* name, MeshKind kind, glm::vec3 size, glm::vec3 at,
                      const Asset<Material>& material) {
  SceneObject* o = engine.CreateObject(name);
  o->GetTransform().SetPosition(at);
  o->AddComponent<MeshShape>()->SetPrimitive(kind, size);
  o->AddComponent<Renderer>()->SetMaterial(material);
  return o;
}

// The common scene. The materials are members, so they exist before the constructor body hands one
// to the ground, and the engine, declared first, is destroyed last.
struct Beach {
  Engine engine;
  Camera* camera;
  Asset<Material> sand = MakeMaterial("Standard", {0.95f, 0.87f, 0.64f, 1});
  Asset<Material> red = MakeMaterial("Unlit", {1, 0, 0, 1});
  Beach() {
    SceneObject* c = engine.CreateObject("camera");
    camera = c->AddComponent<Camera>();
    c->GetTransform().SetPosition({0, 6, -8});
    // Pitched 18 degrees down with a 60 degree field of view, the top of the frame still looks 12
    // degrees above the horizon, so sky and sand are both in view.
    c->GetTransform().SetEulerAngles({18, 0, 0});
    // 400 long and centred at z = 150, the ground runs from -50, behind the camera, to 350.
    AddShape(engine, "ground", MeshKind::Plane, {60, 1, 400}, {0, 0, 150}, sand);
  }
};

TEST(SceneRenderer, DrawsSkyAboveSandBelowAndAnObjectWhereTheCameraSeesIt) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  AddShape(beach.engine, "pillar", MeshKind::Box, {1, 2, 1}, {0, 1, 0}, beach.red);
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(beach.engine, 90, 160);
  const auto pixels = gl->ReadPixelsRgba();
  const Rgba top = PixelAt(pixels, 90, 45, 2);
  // Colours are compared channel against channel with a margin, so the exact shade of sky and sand
  // may change without breaking the test.
  EXPECT_GT(top.b, top.r + 20) << "sky at the top: " << top;
  const Rgba bottom = PixelAt(pixels, 90, 45, 157);
  EXPECT_GT(bottom.r, bottom.b + 40) << "sand at the bottom: " << bottom;
  EXPECT_GT(bottom.g, bottom.b + 20) << "sand at the bottom: " << bottom;
  // The pillar stands where the camera projects its middle.
  const glm::vec3 at = beach.camera->WorldToScreenPoint({0, 1, 0}, {90, 160});
  const Rgba pillar = PixelAt(pixels, 90, static_cast<int>(at.x), 159 - static_cast<int>(at.y));
  EXPECT_TRUE(testing::Near(pillar, {255, 0, 0, 255}, 12)) << pillar;
  // The ground and the pillar; the sky is not counted as an object.
  EXPECT_EQ(renderer.Stats().objectsDrawn, 2);
}

// A pebble is drawn near the camera and left out where it would be under a pixel and a half across.
TEST(SceneRenderer, WhatIsSmallerThanAPixelWhereItStandsIsNotDrawn) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(beach.engine, 90, 160);
  const int base = renderer.Stats().objectsDrawn;  // the ground
  // At 160 px for 60 degrees a pixel is about 0.0072 of the depth: a 5 cm pebble (bounding radius 4.3 cm)
  // spans a pixel and a half about 8 m ahead.
  const struct {
    // At 6 m a pixel covers about 0.043 m, so the 0.087 m bounding sphere spans two pixels and is
    // drawn; at 11 m it spans about 1.1 and is left out.
    float ahead;
    bool drawn;
  } cases[] = {{2, true}, {6, true}, {11, false}, {40, false}};
  const Transform& eye = beach.camera->GetTransform();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ahead);
    // Placed straight along the view direction, the pebble is in the middle of the picture at each
    // distance, so only its size can leave it out.
    SceneObject* pebble = AddShape(beach.engine, "pebble", MeshKind::Sphere, {0.05f, 0.05f, 0.05f},
                                   eye.Position() + eye.Forward() * c.ahead, beach.red);
    renderer.Draw(beach.engine, 90, 160);
    EXPECT_EQ(renderer.Stats().objectsDrawn, base + (c.drawn ? 1 : 0));
    // Without this the pebbles would add up and the next count would be off.
    beach.engine.DestroyNow(pebble);
  }
}

TEST(SceneRenderer, ACrowdOfOneMaterialAndMeshIsOneDrawAndWhatIsOutOfViewIsNotDrawn) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(beach.engine, 90, 160);
  const int base = renderer.Stats().drawCalls;  // sky and ground

  // Five rows of eight: x runs from -4 to 3 and z from 5 to 13. The nearest row is about 13.9 m
  // deep, where half the view is about 4.5 m wide, so even x = -4 is seen.
  for (int i = 0; i < 40; ++i)
    AddShape(beach.engine, "crowd", MeshKind::Capsule, {0.4f, 1.8f, 0.4f}, {-4 + (i % 8), 0.9f, 5 + 2 * (i / 8)},
             beach.red);
  // The camera stands at z = -8 looking towards +z, so z = -30 is behind it.
  AddShape(beach.engine, "behind", MeshKind::Capsule, {0.4f, 1.8f, 0.4f}, {0, 0.9f, -30}, beach.red);
  AddShape(beach.engine, "far off to the side", MeshKind::Capsule, {0.4f, 1.8f, 0.4f}, {200, 0.9f, 10}, beach.red);
  SceneObject* hidden = AddShape(beach.engine, "inactive", MeshKind::Capsule, {0.4f, 1.8f, 0.4f}, {0, 0.9f, 6}, beach.red);
  hidden->SetActive(false);
  renderer.Draw(beach.engine, 90, 160);
  EXPECT_EQ(renderer.Stats().drawCalls, base + 1);
  // The ground, the forty of the crowd and the two out of view are looked at; the inactive one is
  // not even counted.
  EXPECT_EQ(renderer.Stats().objectsSeen, 1 + 42);
  EXPECT_EQ(renderer.Stats().objectsDrawn, 1 + 40);

  // A second material splits the run; a hidden renderer drops out.
  auto blue = MakeMaterial("Unlit", {0, 0, 1, 1});
  // Same mesh as the crowd but another material, so it cannot join their draw and costs one of its
  // own.
  SceneObject* odd = AddShape(beach.engine, "odd", MeshKind::Capsule, {0.4f, 1.8f, 0.4f}, {0, 0.9f, 7}, blue);
  renderer.Draw(beach.engine, 90, 160);
  EXPECT_EQ(renderer.Stats().drawCalls, base + 2);
  odd->GetComponent<Renderer>()->SetVisible(false);
  renderer.Draw(beach.engine, 90, 160);
  EXPECT_EQ(renderer.Stats().drawCalls, base + 1);
}

TEST(SceneRenderer, SkinTansWithTheMaterialsTanAmountAndColour) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  auto skin = Material::Create("Skin");
  skin->SetColor(Color{1.0f, 0.88f, 0.78f, 1});
  skin->SetColor("_TanColor", Color{0.48f, 0.23f, 0.10f, 1});
  AddShape(beach.engine, "her", MeshKind::Box, {1.5f, 2, 1}, {0, 1, 0}, Asset<Material>("", skin));
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  // The box is 1 deep around z = 0, so z = -0.5 is the face turned to the camera.
  const glm::vec3 at = beach.camera->WorldToScreenPoint({0, 1, -0.5f}, {90, 160});
  // Changes the shared material, draws again and returns the sum of the three channels, from 0 to
  // 765. The object is not rebuilt, so the renderer has to pick up the new value on the next draw.
  auto brightness = [&](float tan) {
    skin->SetFloat("_TanAmount", tan);
    renderer.Draw(beach.engine, 90, 160);
    const Rgba p = PixelAt(gl->ReadPixelsRgba(), 90, static_cast<int>(at.x), 159 - static_cast<int>(at.y));
    return p.r + p.g + p.b;
  };
  const int pale = brightness(0), half = brightness(0.5f), bronze = brightness(1);
  // The half step must be clearly apart from both ends, which shows that the amount blends and
  // does not just switch.
  EXPECT_GT(pale, half + 40);
  EXPECT_GT(half, bronze + 40);
}

TEST(SceneRenderer, AShadowDarkensTheSandUnderItsObjectOnly) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  // A ball floating above the sand: the ground right under it is in its shadow, the ground beside it is not.
  SceneObject* ball = AddShape(beach.engine, "ball", MeshKind::Sphere, {1, 1, 1}, {0, 1.2f, 4}, beach.red);
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  // Reads the frame drawn last, so it has to be called after the Draw it is meant to measure.
  auto groundAt = [&](glm::vec3 world) {
    const glm::vec3 s = beach.camera->WorldToScreenPoint(world, {90, 160});
    const Rgba p = PixelAt(gl->ReadPixelsRgba(), 90, static_cast<int>(s.x), 159 - static_cast<int>(s.y));
    return p.r + p.g + p.b;
  };
  renderer.Draw(beach.engine, 90, 160);
  // Baselines at the same two points before the ball casts a shadow. The line of sight to z = 4.3
  // passes about 0.95 m from the ball's middle, outside its 0.5 m radius, so it is sand that is
  // read and not the ball.
  const int litUnder = groundAt({0, 0, 4.3f}), litBeside = groundAt({2.5f, 0, 4.3f});
  ball->GetComponent<MeshShape>()->SetCastsShadow(true);
  renderer.Draw(beach.engine, 90, 160);
  EXPECT_EQ(renderer.Stats().shadows, 1);
  EXPECT_LT(groundAt({0, 0, 4.3f}), litUnder - 60);
  // The sand beside must keep its brightness, or the whole scene got darker and not just the
  // shadowed spot.
  EXPECT_NEAR(groundAt({2.5f, 0, 4.3f}), litBeside, 3);
}

TEST(SceneRenderer, ATransparentDiscOnTheSandDarkensItByItsAlpha) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  const glm::vec3 at = beach.camera->WorldToScreenPoint({0, 0, 4}, {90, 160});
  // Draws and reads the same pixel each time; the camera stands still, so the position is worked
  // out once.
  auto ground = [&] {
    renderer.Draw(beach.engine, 90, 160);
    const Rgba p = PixelAt(gl->ReadPixelsRgba(), 90, static_cast<int>(at.x), 159 - static_cast<int>(at.y));
    return glm::vec3(p.r, p.g, p.b);
  };
  const glm::vec3 bare = ground();
  // 0.02 thick with its middle at 0.01, the disc rests on the sand with its top 2 cm above it.
  AddShape(beach.engine, "shade", MeshKind::Cylinder, {4, 0.02f, 4}, {0, 0.01f, 4},
           MakeMaterial("Standard", {0, 0, 0, 0.35f}));
  const glm::vec3 shaded = ground();
  // Black at alpha 0.35 leaves 0.65 of what is behind it: a channel at 200 comes out at 130, give
  // or take 6.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(shaded[i], bare[i] * 0.65f, 6) << i;
}

TEST(SceneRenderer, AShadeDiscFarDownTheLongBeachStaysAboveTheSand) {
  SK_OPEN_GL_OR_SKIP(gl, 180, 320);
  // The game's beach: a sand plane 1.4 km long centred 600 m out, the camera 100 m along it. Positions this
  // far out need full float precision in the shaders, and the plane must not lose depth where it is clipped.
  Engine engine;
  SceneObject* c = engine.CreateObject("camera");
  Camera* camera = c->AddComponent<Camera>();
  c->GetTransform().SetPosition({0, 6, 82});
  c->GetTransform().SetEulerAngles({18, 0, 0});
  std::string error;
  Asset<Material> sand = Asset<Material>::Load("materials/sand", &error);
  ASSERT_TRUE(sand) << error;
  // The plane runs from z = -100 to 1300, so it passes under and behind the camera and is clipped
  // there.
  SceneObject* ground = AddShape(engine, "ground", MeshKind::Plane, {45, 1, 1400}, {0, 0, 600}, sand);
  ground->GetComponent<MeshShape>()->SetOffset({11, 0, 0});
  // The disc covers x from -2.1 to 2.1 and z from 105.2 to 110.8, so x = 6 at the same distance is
  // bare sand.
  AddShape(engine, "shade", MeshKind::Cylinder, {4.2f, 0.02f, 5.6f}, {0, 0.01f, 108},
           MakeMaterial("Standard", {0, 0, 0, 0.35f}));
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(engine, 180, 320);
  const auto pixels = gl->ReadPixelsRgba();
  auto brightness = [&](glm::vec3 world) {
    const glm::vec3 s = camera->WorldToScreenPoint(world, {180, 320});
    const Rgba p = PixelAt(pixels, 180, static_cast<int>(s.x), 319 - static_cast<int>(s.y));
    return p.r + p.g + p.b;
  };
  // Blending alone would give about 0.65 of the bare sand; 0.8 leaves room for variation in the
  // sand itself. Were the disc lost behind the sand, the two spots would be about equally bright.
  EXPECT_LT(brightness({0, 0, 108}), brightness({6, 0, 108}) * 0.8f);
}

// A particle effect that emits only when told to: blue particles of one size that stay where they are born.
ParticleEffect* StillBlueParticles(Beach& beach, const char* name, glm::vec3 position, float size) {
  SceneObject* o = beach.engine.CreateObject(name);
  o->GetTransform().SetPosition(position);
  ParticleEffect* effect = o->AddComponent<ParticleEffect>();
  ParticleSettings& s = effect->Settings();
  // With no start on awake and a rate of zero, particles come only from Emit, so tests can count
  // them exactly.
  s.playOnAwake = false;
  s.rateOverTime = 0;
  s.startSpeed = FloatRange{0.0f};
  s.startSize = FloatRange{size};
  s.startColor = ColorRange{Color{0, 0, 1, 1}};
  // A zero radius together with zero speed keeps the particles at the object's position, where the
  // tests read the pixel.
  s.shape.radius = 0.0f;
  return effect;
}

TEST(SceneRenderer, ParticlesAreDrawnInOneCallWhereTheyAre) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  ParticleEffect* effect = StillBlueParticles(beach, "puff", {0, 1, 2}, 0.8f);
  effect->Emit(12);
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(beach.engine, 90, 160);
  // This baseline already contains the particles' one draw call, which is why the count falls by
  // one after Clear.
  const int base = renderer.Stats().drawCalls;
  EXPECT_EQ(renderer.Stats().particles, 12);
  const glm::vec3 at = beach.camera->WorldToScreenPoint({0, 1, 2}, {90, 160});
  const Rgba p = PixelAt(gl->ReadPixelsRgba(), 90, static_cast<int>(at.x), 159 - static_cast<int>(at.y));
  EXPECT_GT(p.b, p.r + 100) << "blue particles where they are: " << p;
  effect->Clear();
  renderer.Draw(beach.engine, 90, 160);
  EXPECT_EQ(renderer.Stats().particles, 0);
  EXPECT_EQ(renderer.Stats().drawCalls, base - 1);
}

// A print on the sand lies flat: it covers the sand where it is and not what a camera-facing square of its
// size would cover above it.
TEST(SceneRenderer, FlatParticlesLieOnTheSand) {
  SK_OPEN_GL_OR_SKIP(gl, 90, 160);
  Beach beach;
  ParticleEffect* effect = StillBlueParticles(beach, "print", {0, 0.02f, 4}, 1.2f);
  // The only difference from the camera-facing particles of the test before.
  effect->Settings().flat = true;
  effect->Emit(1);
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  renderer.Draw(beach.engine, 90, 160);
  const auto pixels = gl->ReadPixelsRgba();
  auto at = [&](glm::vec3 world) {
    const glm::vec3 p = beach.camera->WorldToScreenPoint(world, {90, 160});
    return PixelAt(pixels, 90, static_cast<int>(p.x), 159 - static_cast<int>(p.y));
  };
  // The print reaches 0.6 m from its middle, so the second point is still on it. The third is 0.5
  // m up, inside what a standing square would cover; the line of sight through it meets the ground
  // near z = 5.1, past the print's edge at 4.6, so sand shows there.
  const Rgba on = at({0, 0, 4}), beside = at({0.3f, 0, 4.2f}), above = at({0, 0.5f, 4});
  EXPECT_GT(on.b, on.r + 100) << "on the sand where it lies: " << on;
  EXPECT_GT(beside.b, beside.r + 100) << beside;
  EXPECT_GT(above.r, above.b + 40) << "sand seen past where a standing square would be: " << above;
  EXPECT_EQ(renderer.Stats().particles, 1);
}

TEST(SceneRenderer, MeshesBuiltByCodeAndDroppedDoNotPileUpOnTheGpu) {
  SK_OPEN_GL_OR_SKIP(gl, 16, 16);
  Beach beach;
  MeshShape* shape = AddShape(beach.engine, "changing", MeshKind::Box, {1, 1, 1}, {0, 1, 4}, beach.red)
                         ->GetComponent<MeshShape>();
  SceneRenderer renderer;
  ASSERT_TRUE(renderer.Init(SK_SOURCE_ASSETS_DIR)) << renderer.LastError();
  // A new mesh every frame, as a shape rebuilt by code would give; the old ones are freed.
  for (int frame = 0; frame < 1000; ++frame) {
    // Each frame has a mesh object of its own with a slightly different height, so none can be
    // shared. The shape holds the test's only reference, and setting the next mesh lets the old
    // one go.
    shape->SetMesh(std::make_shared<MeshData>(MeshData::Box({1, 1.0f + frame * 0.001f, 1})));
    renderer.Draw(beach.engine, 16, 16);
  }
  // Far fewer than the 1000 meshes drawn; some may wait a while before they are freed, but the
  // number has to stay bounded.
  EXPECT_LE(renderer.GpuMeshCount(), 310u);
}

TEST(SceneRenderer, AShaderFileThatDoesNotCompileIsNamedInTheError) {
  SK_OPEN_GL_OR_SKIP(gl, 8, 8);
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("sk_shaders_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // Copies the files directly inside the folder and creates the target, so the source assets stay
  // untouched when one shader is broken below.
  fs::copy(fs::path(SK_SOURCE_ASSETS_DIR) / "shaders", root / "shaders");
  // Opening the stream empties the copied file first. The other shaders stay as they were, so the
  // error can only come from this one.
  std::ofstream(root / "shaders" / "skin.frag") << "#version 300 es\nvoid main() { broken }\n";
  SceneRenderer renderer;
  EXPECT_FALSE(renderer.Init(root));
  EXPECT_NE(renderer.LastError().find("skin.frag"), std::string::npos) << renderer.LastError();
  fs::remove_all(root);
}

}  // namespace
}  // namespace sk
