// The global level and the two stored volumes: restored at creation without a write back, stored at once on
// every write or tween step afterwards (one store transaction a frame), mute and pause never stored.
#include "app_core/audio/audio_container_extensions.h"
#include "audio_test_support.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <variant>

namespace sk {
namespace {

using test::AudioRig;

// Reads what has reached the backend, not what the store holds in memory. The two failures have
// their own values: -1 for a missing key and -2 for a value that is not a float. Both lie below
// zero, so they cannot be mistaken for the volumes used in these tests.
float StoredFloat(const test::AudioRig& rig, const char* key) {
  auto it = rig.backend->Stored().find(key);
  if (it == rig.backend->Stored().end()) return -1;
  const float* f = std::get_if<float>(&it->second);
  return f ? *f : -2;
}

TEST(AudioSettingsManager, VolumesAreRestoredAtStartWithoutAWriteBack) {
  struct Case {
    const char* name;
    std::vector<PrefsEntry> stored;
    float master, music;
  };
  // A stored 0 has to stay 0 and not be taken for "nothing stored", which gives 1. A value of the
  // wrong type counts as not stored: the integer 7 leaves the master volume at 1.
  const std::vector<Case> cases = {
      {"first run", {}, 1.f, 1.f},
      {"both stored", {{"MasterVolume", 0.5f}, {"MusicVolume", 0.3f}}, 0.5f, 0.3f},
      {"music only", {{"MusicVolume", 0.f}}, 1.f, 0.f},
      {"stored as the wrong type", {{"MasterVolume", int32_t{7}}}, 1.f, 1.f},
  };
  for (const Case& c : cases) {
    AudioRig rig(c.stored);
    EXPECT_EQ(AudioSettingsManager::Instance(), rig.settings) << c.name;
    EXPECT_EQ(rig.Global().GetVolume(), c.master) << c.name;
    EXPECT_EQ(rig.Music().Settings().GetVolume(), c.music) << c.name;
    EXPECT_EQ(rig.Default().Settings().GetVolume(), 1.f) << c.name;
    // Looks for a write-back in two places: changes waiting in the store right after creation, and
    // transactions in the backend once frames have run.
    EXPECT_FALSE(rig.store->HasPendingChanges()) << c.name << ": restoring writes nothing back";
    rig.Frames(2);
    EXPECT_EQ(rig.backend->Transactions(), 0u) << c.name;
  }
}

TEST(AudioSettingsManager, AStoredMusicVolumeReachesAMusicStream) {
  AudioRig rig({{"MusicVolume", 0.3f}});
  IAudioStream* s = AudioStream::Play(AudioRig::Clip("Theme", 5), {.group = rig.groups->MusicGroup()});
  // The restored group volume is the one factor that is not neutral: 1 for the stream, 1 for the
  // global level and 0.3 for the group give 0.3 on the source.
  EXPECT_FLOAT_EQ(dynamic_cast<AudioStream*>(s)->GetSource()->GetVolume(), 0.3f);
}

TEST(AudioSettingsManager, WhatIsStoredAndWhatIsNot) {
  struct Case {
    const char* name;
    void (*act)(AudioRig&);
    float master, music;  // -1: not stored
  };
  // Writing the same global volume again still stores 1, because a volume is announced on every
  // write even when it does not change. Mute and pause leave no entry at all, and neither do
  // volumes of groups other than "Music".
  const std::vector<Case> cases = {
      {"global volume", [](AudioRig& r) { r.Global().SetVolume(0.5f); }, 0.5f, -1},
      {"the same global volume again", [](AudioRig& r) { r.Global().SetVolume(1); }, 1.f, -1},
      {"music group volume", [](AudioRig& r) { AudioContainerExtensions::SetVolume(r.groups->MusicGroup(), 0.25f); }, -1, 0.25f},
      {"default group volume", [](AudioRig& r) { r.Default().Settings().SetVolume(0.1f); }, -1, -1},
      {"global mute and pause", [](AudioRig& r) { r.Global().SetMute(true); r.Global().SetPause(true); }, -1, -1},
      {"another group", [](AudioRig& r) { r.groups->GetGroup("Voices")->Settings().SetVolume(0.2f); }, -1, -1},
  };
  for (const Case& c : cases) {
    AudioRig rig;
    c.act(rig);
    // A write reaches the store at once but the backend only with the frame's transaction, so one
    // frame has to pass before the backend is read.
    rig.Frames(1);
    EXPECT_EQ(StoredFloat(rig, "MasterVolume"), c.master) << c.name;
    EXPECT_EQ(StoredFloat(rig, "MusicVolume"), c.music) << c.name;
    // Each comparison counts as 1 when that volume is expected and 0 when it is -1, so the sum is
    // the number of keys that may exist. With 0.5 and -1 it is one, and an extra key under any
    // other name fails the case.
    EXPECT_EQ(rig.backend->Stored().size(), size_t(c.master >= 0) + size_t(c.music >= 0)) << c.name;
  }
}

TEST(AudioSettingsManager, TheNextRunStartsWithTheStoredGlobalVolumeButUnmuted) {
  // The backend belongs to the first rig and dies with it, so its entries are copied out. The
  // block ends the first rig before the second one is built, as in a real restart.
  std::vector<PrefsEntry> carried;
  {
    AudioRig first;
    first.Global().SetVolume(0.5f);
    first.Global().SetMute(true);
    first.Frames(1);
    for (auto& [key, value] : first.backend->Stored()) carried.push_back({key, value});
  }
  AudioRig second(carried);
  EXPECT_EQ(second.Global().GetVolume(), 0.5f);
  EXPECT_FALSE(second.Global().GetMute());
}

TEST(AudioSettingsManager, ATweenOfTheMusicVolumeStoresEachStepOneTransactionAFrame) {
  AudioRig rig;
  std::vector<float> steps;
  rig.Music().Settings().OnVolumeChanged.Subscribe([&](float v) { steps.push_back(v); });
  AudioContainerExtensions::TweenVolume(rig.groups->MusicGroup(), 0.f, 0.5f);
  std::vector<float> stored;
  for (int frame = 1; frame <= 40; ++frame) {
    rig.Frames(1);
    // Half a second is 30 frames, so the count rises by one per frame up to 30 and then stands
    // still for the last ten. That shows both that a step costs one transaction and that a
    // finished tween costs none.
    EXPECT_EQ(rig.backend->Transactions(), std::min<uint64_t>(frame, 30)) << "frame " << frame;
    stored.push_back(StoredFloat(rig, "MusicVolume"));
    // Compares the store's own copy with the last announced step, while the line above records
    // what the backend received. The two are separate stages and both must keep up with the tween.
    EXPECT_EQ(rig.store->GetFloat("MusicVolume", -1), steps.back()) << "stored at once, frame " << frame;
  }
  ASSERT_EQ(steps.size(), 30u);
  // stored has 40 entries against 30 steps. The first 30 are compared one by one, and the ten
  // later ones stay at the final value, which is checked through back().
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(stored[i], steps[i]) << "step " << i;
  EXPECT_EQ(stored.back(), 0.f);
  EXPECT_EQ(rig.Music().Settings().GetVolume(), 0.f);
}

TEST(AudioSettingsManager, ASecondManagerChangesNothing) {
  AudioRig rig({{"MasterVolume", 0.6f}});
  // Moves the level away from the 0.6 it was loaded with, so a second manager that reset it to the
  // default or to the starting value would be noticed.
  rig.Global().SetVolume(0.7f);
  rig.Frames(1);
  uint64_t before = rig.backend->Transactions();
  SceneObject* second = rig.engine.CreateObject("AudioSettingsManager");
  Ref<SceneObject> secondRef(second);
  second->AddComponent<AudioSettingsManager>();
  rig.Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(AudioSettingsManager::Instance(), rig.settings);
  EXPECT_EQ(rig.Global().GetVolume(), 0.7f);
  EXPECT_EQ(rig.backend->Transactions(), before);
  EXPECT_EQ(StoredFloat(rig, "MasterVolume"), 0.7f);
}

TEST(AudioSettingsManager, WithoutAConfiguredDataManagerItSaysSoOnceAndStillWorks) {
  Engine engine;
  engine.CreateObject("AudioGroupManager")->AddComponent<AudioGroupManager>();
  LogCapture capture;
  auto* settings = engine.CreateObject("AudioSettingsManager")->AddComponent<AudioSettingsManager>();
  settings->Settings().SetVolume(0.4f);
  settings->Settings().TweenVolume(0, 0.1f);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  // The plain write and every step of the tween try to store a volume with nowhere to put it, yet
  // the warning comes once. The tween needs 6 of the 10 frames and still arrives at 0, so the
  // level works without storage.
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(capture.Contains("no configured DataManager", LogLevel::Warning));
  EXPECT_EQ(settings->Settings().GetVolume(), 0.f);
}

}  // namespace
}  // namespace sk
