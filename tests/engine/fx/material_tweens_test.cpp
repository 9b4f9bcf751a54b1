// Tweens of a shared material's named colour and float: everyone holding the material sees the change, the
// end value is exact, the tween keeps the material alive, and a destroyed owner ends it quietly.
#include "engine/fx/material_tweens.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/material.h"

#include <gtest/gtest.h>

#include <memory>

namespace sk {
namespace {

constexpr double kFrame = 1.0 / 60;

// Steps of a fixed length keep the values at a given frame the same on every run.
void Frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Frame(kFrame);
}

TEST(MaterialTweens, ColourAndFloatReachTheirEndOnEveryHolder) {
  Engine engine;
  auto material = std::make_shared<Material>();
  material->SetColor("_Tint", Color(1, 0, 0, 1));
  material->SetFloat("_Amount", 0.f);
  std::shared_ptr<Material> otherHolder = material;
  Tween c = TweenMaterialColor(material, "_Tint", Color(0, 0, 1, 0.5f), 0.5f).SetEase(Ease::Linear);
  Tween f = TweenMaterialFloat(material, "_Amount", 2.f, 0.5f).SetEase(Ease::Linear);
  // 15 frames are 0.25 s, half of the 0.5 s. With linear easing red has gone from 1 to 0.5, blue
  // from 0 to 0.5, and the amount from 0 to 1.
  Frames(engine, 15);
  EXPECT_NEAR(otherHolder->GetColor("_Tint").r, 0.5f, 1e-4f);
  EXPECT_NEAR(otherHolder->GetColor("_Tint").b, 0.5f, 1e-4f);
  EXPECT_NEAR(otherHolder->GetFloat("_Amount"), 1.f, 1e-4f);
  Frames(engine, 15);
  EXPECT_FALSE(c.IsActive());
  EXPECT_FALSE(f.IsActive());
  // Compared exactly, not nearly: rounding over the 30 frames must not leave the value just short
  // of its end.
  EXPECT_EQ(otherHolder->GetColor("_Tint"), Color(0, 0, 1, 0.5f));
  EXPECT_EQ(otherHolder->GetFloat("_Amount"), 2.f);
}

TEST(MaterialTweens, TheTweenKeepsTheMaterialAliveWhileItRuns) {
  Engine engine;
  auto material = std::make_shared<Material>();
  std::weak_ptr<Material> watch = material;
  // Moving the pointer in leaves the tween as the only owner, and the weak pointer watches without
  // keeping the material alive.
  Tween t = TweenMaterialFloat(std::move(material), "_Amount", 1.f, 0.25f);
  Frames(engine, 5);
  EXPECT_FALSE(watch.expired());
  // 25 frames in all are about 0.42 s, well past the 0.25 s the tween lasts.
  Frames(engine, 20);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(watch.expired()) << "released once the tween has gone";
}

TEST(MaterialTweens, ADestroyedOwnerEndsTheTweenQuietly) {
  Engine engine;
  auto material = std::make_shared<Material>();
  material->SetFloat("_Amount", 0.f);
  SceneObject* owner = engine.CreateObject("Owner");
  Tween t = TweenMaterialFloat(material, "_Amount", 1.f, 1.f, owner).SetEase(Ease::Linear);
  Frames(engine, 30);
  const float midway = material->GetFloat("_Amount");
  EXPECT_NEAR(midway, 0.5f, 1e-4f);
  // The owner goes halfway through. A tween still running would reach 1 within 30 more frames, so
  // an unchanged value after 60 shows that it stopped where it was and did not jump to its end.
  DestroyNow(owner);
  Frames(engine, 60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(material->GetFloat("_Amount"), midway);
}

TEST(MaterialTweens, NoMaterialOrNoPropertyIsAnErrorLine) {
  Engine engine;
  LogCapture log;
  // The errors are expected, so they are kept off the console while the capture still records
  // them. The setting is global and is turned back on for later tests.
  Log::SetStderr(false);
  // Bad arguments give a handle that is not active, so a caller can go on using it without a
  // check.
  EXPECT_FALSE(TweenMaterialColor(nullptr, "_Tint", Color(1, 1, 1, 1), 1.f).IsActive());
  auto material = std::make_shared<Material>();
  material->SetName("Skin");
  EXPECT_FALSE(TweenMaterialFloat(material, "", 1.f, 1.f).IsActive());
  Log::SetStderr(true);
  EXPECT_TRUE(log.Contains("TweenMaterialColor: no material given", LogLevel::Error));
  EXPECT_TRUE(log.Contains("TweenMaterialFloat: no property name given for material 'Skin'", LogLevel::Error));
}

}  // namespace
}  // namespace sk
