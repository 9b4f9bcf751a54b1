// One audio level: volume announced on every write, mute and pause only on a change, a volume tween that
// drives the value step by step until a write or another tween replaces it, and the chainable container
// operations that refuse a none container with one warning.
#include "app_core/audio/audio_container_extensions.h"
#include "app_core/audio/audio_group.h"
#include "app_core/audio/audio_settings_layer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// Turns announcements into short texts so that a whole sequence can be compared in one go. The
// handlers capture this object's address, so it must neither move nor go away while the watched
// layer can still announce.
struct Heard {
  std::vector<std::string> log;
  void Watch(IAudioSettingsLayer& layer) {
    // std::to_string writes six decimals and the first four characters are kept: 1.000000 becomes
    // "1.00", while -0.500000 becomes "-0.5" because the sign takes a place.
    layer.OnVolumeChanged.Subscribe([this](float v) { log.push_back("volume " + std::to_string(v).substr(0, 4)); });
    layer.OnMute.Subscribe([this](bool m) { log.push_back(m ? "mute on" : "mute off"); });
    layer.OnPause.Subscribe([this](bool p) { log.push_back(p ? "pause on" : "pause off"); });
  }
};

TEST(AudioSettingsLayer, WritesAndTheirAnnouncements) {
  struct Case {
    const char* name;
    void (*act)(AudioSettingsLayer&);
    std::vector<std::string> heard;
  };
  // Reset goes through the same rules as ordinary writes. On a fresh layer it announces just the
  // volume, since mute and pause do not change. After three changes it announces all three again,
  // volume first. Volumes are not clamped, so 2.5 and -0.5 pass through as given.
  const std::vector<Case> cases = {
      {"same volume again", [](AudioSettingsLayer& l) { l.SetVolume(1); }, {"volume 1.00"}},
      {"volume out of range is kept", [](AudioSettingsLayer& l) { l.SetVolume(2.5f); }, {"volume 2.50"}},
      {"unchanged mute and pause", [](AudioSettingsLayer& l) { l.SetMute(false); l.SetPause(false); }, {}},
      {"mute twice", [](AudioSettingsLayer& l) { l.SetMute(true); l.SetMute(true); }, {"mute on"}},
      {"pause on and off", [](AudioSettingsLayer& l) { l.SetPause(true); l.SetPause(false); }, {"pause on", "pause off"}},
      {"reset of a fresh layer", [](AudioSettingsLayer& l) { l.Reset(); }, {"volume 1.00"}},
      {"reset of a changed layer",
       [](AudioSettingsLayer& l) {
         l.SetVolume(-0.5f);
         l.SetMute(true);
         l.SetPause(true);
         l.Reset();
       },
       {"volume -0.5", "mute on", "pause on", "volume 1.00", "mute off", "pause off"}},
      {"stop with no tween", [](AudioSettingsLayer& l) { l.StopTween(); }, {}},
  };
  for (const Case& c : cases) {
    // A new layer for each case keeps one case's state out of the next, and the listener is
    // attached before the action so that nothing is missed.
    AudioSettingsLayer layer;
    Heard heard;
    heard.Watch(layer);
    c.act(layer);
    EXPECT_EQ(heard.log, c.heard) << c.name;
  }
}

TEST(AudioSettingsLayer, TweenDrivesTheVolumeUntilAWriteStopsIt) {
  Engine engine;
  AudioSettingsLayer layer;
  std::vector<float> steps;
  layer.OnVolumeChanged.Subscribe([&](float v) { steps.push_back(v); });
  // The arguments are the target and the seconds. Going from 1 to 0 in one second takes 60 frames,
  // so ten frames end in mid-tween with one announcement per frame, each lower than the last.
  // Starting the tween announces nothing by itself.
  Tween tween = layer.TweenVolume(0, 1);
  EXPECT_TRUE(tween.IsPlaying());
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]);
  EXPECT_EQ(layer.GetVolume(), steps.back());

  layer.SetVolume(0.7f);
  EXPECT_FALSE(tween.IsActive()) << "a write kills the tween";
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(layer.GetVolume(), 0.7f);
  // Ten tween steps plus the one write. A tween still running after the write would have added up
  // to ten more and moved the volume off 0.7.
  EXPECT_EQ(steps.size(), 11u);
}

TEST(AudioSettingsLayer, ASecondTweenTakesOverFromWhereTheFirstWas) {
  Engine engine;
  AudioSettingsLayer layer;
  bool firstCompleted = false;
  Tween first = layer.TweenVolume(0, 1);
  first.OnComplete([&] { firstCompleted = true; });
  // Thirty frames are half of the one-second tween, so the value lies strictly between the ends
  // and the second tween has a starting point that is neither 0 nor 1.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  float reached = layer.GetVolume();
  ASSERT_GT(reached, 0.f);
  ASSERT_LT(reached, 1.f);

  [[maybe_unused]] Tween second = layer.TweenVolume(1, 0.5f);
  EXPECT_FALSE(first.IsActive());
  engine.Frame(1.0 / 60);
  EXPECT_GT(layer.GetVolume(), reached) << "the second starts from the value the first reached";
  // The second tween lasts half a second, or 30 frames, so 61 frames in total take it past its
  // end, where it must sit on exactly 1.
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(layer.GetVolume(), 1.f);
  EXPECT_FALSE(firstCompleted) << "killed, not completed";

  Tween third = layer.TweenVolume(0, 1);
  engine.Frame(1.0 / 60);
  float held = layer.GetVolume();
  // Stopping leaves the volume where the tween had brought it: it neither jumps to the target nor
  // returns to the start.
  layer.StopTween();
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(layer.GetVolume(), held);
  EXPECT_FALSE(third.IsActive());
}

TEST(AudioSettingsLayer, ALayerGoneMidTweenIsNotWrittenTo) {
  Engine engine;
  // The handle is declared outside the block so that it can still be asked about the tween after
  // the layer's destructor has run.
  Tween tween;
  {
    AudioSettingsLayer layer;
    tween = layer.TweenVolume(0, 1);
  }
  EXPECT_FALSE(tween.IsActive());
  engine.Frame(1.0 / 60);  // would write into the freed layer if the tween had outlived it
}

TEST(AudioContainerExtensions, ChainOnAContainerAndWarnOnNone) {
  Engine engine;
  AudioGroup group("Effects");
  Tween seen;
  // The nested calls run from the inside out: volume, mute, pause, then the tween. This works
  // because each one returns the container it was given. The last argument is a callback that
  // receives the new tween, here to keep a handle on it.
  AudioGroup* same = AudioContainerExtensions::TweenVolume(
      AudioContainerExtensions::SetPause(AudioContainerExtensions::SetMute(AudioContainerExtensions::SetVolume(&group, 0.4f), true), true),
      0.1f, 2.f, [&](Tween& t) { seen = t; });
  EXPECT_EQ(same, &group);
  EXPECT_TRUE(group.Settings().GetMute());
  EXPECT_TRUE(group.Settings().GetPause());
  EXPECT_TRUE(seen.IsPlaying());
  EXPECT_EQ(seen, group.Settings().VolumeTween());
  AudioContainerExtensions::StopTween(&group);
  EXPECT_FALSE(seen.IsActive());
  // No frame has run since the tween was started, so stopping it leaves the 0.4 written at the
  // beginning of the chain.
  EXPECT_EQ(group.Settings().GetVolume(), 0.4f);

  struct Case {
    const char* name;
    AudioGroup* (*call)(AudioGroup*);
  };
  const std::vector<Case> cases = {
      {"SetVolume", [](AudioGroup* g) { return AudioContainerExtensions::SetVolume(g, 1.f); }},
      {"SetMute", [](AudioGroup* g) { return AudioContainerExtensions::SetMute(g, true); }},
      {"SetPause", [](AudioGroup* g) { return AudioContainerExtensions::SetPause(g, true); }},
      {"TweenVolume", [](AudioGroup* g) { return AudioContainerExtensions::TweenVolume(g, 0.f, 1.f, [](Tween&) { ADD_FAILURE(); }); }},
      {"StopTween", [](AudioGroup* g) { return AudioContainerExtensions::StopTween(g); }},
  };
  // The capture is created inside the loop so that it starts empty for each operation, which makes
  // "exactly one line" a check on that operation alone. The tween case also fails if its callback
  // runs, as there is no tween to pass on.
  for (const Case& c : cases) {
    LogCapture capture;
    EXPECT_EQ(c.call(nullptr), nullptr) << c.name;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.name;
    EXPECT_EQ(capture.Lines()[0].text, "Container not found.") << c.name;
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning) << c.name;
  }
}

}  // namespace
}  // namespace sk
