// Playback through the engine's silent device: clips end on the frame their real time runs out, whatever the
// time scale; pause holds, stop resets, loops wrap; settings reach the voice clamped.
#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/audio/sound_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/data_json.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace sk {
namespace {

SilentAudioDevice& Silent() { return dynamic_cast<SilentAudioDevice&>(AudioDevice::Current()); }

struct Speaker {
  Engine engine;
  SoundSource* source = nullptr;
  explicit Speaker(double clipSeconds = 1.0) {
    source = engine.CreateObject("Speaker")->AddComponent<SoundSource>();
    source->SetClip(SoundClip::Silence("tone", clipSeconds));
  }
  void Frames(int n, double step = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine.Frame(step);
  }
  // Frames run until the source stops playing, at most `limit`.
  int FramesUntilStopped(double step, int limit = 10000) {
    for (int i = 1; i <= limit; ++i) {
      engine.Frame(step);
      if (!source->IsPlaying()) return i;
    }
    return -1;
  }
};

TEST(SoundSource, ClipEndsOnTheFirstFrameWhoseRealTimeReachesItsEnd) {
  struct Case {
    const char* what;
    double clipSeconds;
    double step;
    double timeScale;
    int framesBeforePlay;
    int expectedFrames;
  };
  const Case cases[] = {
      {"1 s at 60 fps", 1.0, 1.0 / 60, 1.0, 0, 60},
      {"1 s at 60 fps, started mid-run", 1.0, 1.0 / 60, 1.0, 37, 60},
      {"1 s with the time scale at 0: real time still runs", 1.0, 1.0 / 60, 0.0, 5, 60},
      {"1 s at double time scale: still real time", 1.0, 1.0 / 60, 2.0, 0, 60},
      {"0.5 s at 30 fps", 0.5, 1.0 / 30, 1.0, 3, 15},
      {"0.25 s with 0.1 s frames: ends at 0.3", 0.25, 0.1, 1.0, 0, 3},
      // Frames longer than the engine's 1/3 s cap: playback follows the real time, not the capped one.
      {"1 s with 0.5 s frames", 1.0, 0.5, 1.0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Speaker s(c.clipSeconds);
    Time::SetTimeScale(static_cast<float>(c.timeScale));
    s.Frames(c.framesBeforePlay, c.step);
    s.source->Play();
    EXPECT_TRUE(s.source->IsPlaying());
    EXPECT_EQ(s.FramesUntilStopped(c.step), c.expectedFrames);
    EXPECT_DOUBLE_EQ(s.source->Time(), 0.0);
    EXPECT_FALSE(s.source->IsPaused());
  }
}

// A behaviour that starts the sound in its first OnFrame and notes the OnFrame in which it is over, the way
// the framework's streams watch for completion.
struct Watcher : Behaviour {
  SK_COMPONENT(Watcher)
 public:
  SoundSource* source = nullptr;
  std::optional<uint64_t> startedAt, endedAt;
  void OnFrame() override {
    if (!startedAt) {
      source->Play();
      startedAt = Time::FrameCount();
    } else if (!endedAt && !source->IsPlaying()) {
      endedAt = Time::FrameCount();
    }
  }
};
SK_REGISTER_COMPONENT(Watcher)

TEST(SoundSource, BehavioursSeeTheEndInTheFrameWhoseTimeReachesIt) {
  Speaker s(1.0);
  auto* w = s.source->GetObject().AddComponent<Watcher>();
  w->source = s.source;
  s.Frames(200);
  ASSERT_TRUE(w->startedAt && w->endedAt);
  EXPECT_EQ(*w->endedAt - *w->startedAt, 60u);
}

TEST(SoundSource, PauseHoldsThePositionAndUnPauseResumesIt) {
  Speaker s(1.0);
  s.source->Play();
  s.Frames(30);
  EXPECT_NEAR(s.source->Time(), 0.5, 1e-9);
  s.source->Pause();
  EXPECT_FALSE(s.source->IsPlaying());
  EXPECT_TRUE(s.source->IsPaused());
  s.Frames(600);  // far past the clip's end
  EXPECT_TRUE(s.source->IsPaused());
  EXPECT_NEAR(s.source->Time(), 0.5, 1e-9);
  s.source->Pause();  // pausing again changes nothing
  s.source->UnPause();
  EXPECT_TRUE(s.source->IsPlaying());
  s.Frames(15);
  EXPECT_NEAR(s.source->Time(), 0.75, 1e-9);
  // The remaining half second ends on time.
  EXPECT_EQ(s.FramesUntilStopped(1.0 / 60), 15);
}

TEST(SoundSource, LoopingWrapsAndNeverEndsBySelf) {
  Speaker s(1.0);
  s.source->SetLoop(true);
  s.source->Play();
  s.Frames(150);
  EXPECT_TRUE(s.source->IsPlaying());
  EXPECT_NEAR(s.source->Time(), 0.5, 1e-6);
  for (int i = 0; i < 1000; ++i) {
    s.Frames(1, 0.37);  // steps that fall anywhere in the clip
    ASSERT_TRUE(s.source->IsPlaying()) << i;
    ASSERT_GE(s.source->Time(), 0.0);
    ASSERT_LT(s.source->Time(), 1.0);
  }
  // Turning the loop off lets it run out within one more clip length.
  s.source->SetLoop(false);
  int frames = s.FramesUntilStopped(1.0 / 60);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 60);
}

TEST(SoundSource, StopResetsAndPlayRestartsFromTheBeginning) {
  Speaker s(1.0);
  s.source->Play();
  s.Frames(30);
  s.source->Stop();
  EXPECT_FALSE(s.source->IsPlaying());
  EXPECT_FALSE(s.source->IsPaused());
  EXPECT_EQ(s.source->Time(), 0.0);
  s.source->UnPause();  // a stopped source is not paused: nothing resumes
  EXPECT_FALSE(s.source->IsPlaying());
  s.Frames(10);
  s.source->Play();
  EXPECT_EQ(s.source->Time(), 0.0);
  EXPECT_EQ(s.FramesUntilStopped(1.0 / 60), 60);

  // Play while paused starts over too.
  s.source->Play();
  s.Frames(20);
  s.source->Pause();
  s.source->Play();
  EXPECT_TRUE(s.source->IsPlaying());
  EXPECT_EQ(s.source->Time(), 0.0);
}

TEST(SoundSource, VolumeAndSpatialBlendAreClampedToUnitRange) {
  struct Case {
    float given, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {2, 1}, {nan, 0}, {inf, 1}, {-inf, 0}};
  Speaker s;
  s.source->Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    s.source->SetVolume(c.given);
    EXPECT_EQ(s.source->GetVolume(), c.expected);
    EXPECT_EQ(Silent().AudibleVolume(s.source->Voice()), c.expected);
    s.source->SetSpatialBlend(c.given);
    EXPECT_EQ(s.source->GetSpatialBlend(), c.expected);
    EXPECT_EQ(Silent().Space(s.source->Voice()).spatialBlend, c.expected);
  }
  // A value written straight into the field (a scene file) is clamped on the way out.
  FieldLister fields;
  s.source->Reflect(fields);
  LoadContext ctx;
  LoadFields(fields, Json{{"volume", 3.5}, {"spatialBlend", -2}}, ctx);
  EXPECT_EQ(s.source->GetVolume(), 1.0f);
  EXPECT_EQ(s.source->GetSpatialBlend(), 0.0f);
  s.source->Play();
  EXPECT_EQ(Silent().AudibleVolume(s.source->Voice()), 1.0f);

  s.source->SetMute(true);
  EXPECT_EQ(Silent().AudibleVolume(s.source->Voice()), 0.0f);
  EXPECT_TRUE(s.source->IsPlaying()) << "a muted source keeps running";
  // Distances are kept as given: the framework's plain sources use the widest finite range.
  s.source->SetMinDistance(-FLT_MAX);
  s.source->SetMaxDistance(FLT_MAX);
  EXPECT_EQ(Silent().Space(s.source->Voice()).minDistance, -FLT_MAX);
  EXPECT_EQ(Silent().Space(s.source->Voice()).maxDistance, FLT_MAX);
}

TEST(SoundSource, DisablingStopsAndEnablingPlaysOnAwake) {
  struct Case {
    const char* what;
    void (*off)(SoundSource&);
    void (*on)(SoundSource&);
  };
  const Case cases[] = {
      {"behaviour disabled", [](SoundSource& s) { s.SetEnabled(false); }, [](SoundSource& s) { s.SetEnabled(true); }},
      {"object deactivated", [](SoundSource& s) { s.GetObject().SetActive(false); },
       [](SoundSource& s) { s.GetObject().SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Speaker s;
    s.source->Play();
    s.Frames(20);
    c.off(*s.source);
    EXPECT_FALSE(s.source->IsPlaying());
    EXPECT_FALSE(s.source->IsPaused());
    EXPECT_EQ(s.source->Time(), 0.0);
    s.source->UnPause();
    EXPECT_FALSE(s.source->IsPlaying());
    {
      LogCapture log;
      s.source->Play();
      EXPECT_FALSE(s.source->IsPlaying());
      EXPECT_TRUE(log.Contains("disabled or inactive", LogLevel::Warning));
    }
    s.Frames(5);
    c.on(*s.source);  // playOnAwake is on by default
    EXPECT_TRUE(s.source->IsPlaying());
    EXPECT_EQ(s.source->Time(), 0.0);
    c.off(*s.source);
    s.source->SetPlayOnAwake(false);
    c.on(*s.source);
    EXPECT_FALSE(s.source->IsPlaying());
  }
}

TEST(SoundSource, PlaysOnAwakeWhenItJoinsTheWorldAndFreesItsVoiceWhenRemoved) {
  Engine engine;
  auto tree = SceneObject::CreateDetached("Jingle");
  auto* source = tree->AddComponent<SoundSource>();
  source->SetClip(SoundClip::Silence("jingle", 0.5));
  source->SetLoop(true);
  EXPECT_FALSE(source->IsPlaying()) << "a detached object plays nothing";
  engine.Adopt(std::move(tree));
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Silent().VoiceCount(), 1u);
  EXPECT_TRUE(Silent().IsLooping(source->Voice()));
  engine.Destroy(&source->GetObject());
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Silent().VoiceCount(), 0u);
}

TEST(SoundSource, ChangingTheClipStopsAndPlayWithoutClipWarns) {
  Speaker s(1.0);
  s.source->Play();
  s.Frames(10);
  auto other = SoundClip::Silence("other", 0.2);
  s.source->SetClip(other);
  EXPECT_FALSE(s.source->IsPlaying());
  s.source->Play();
  EXPECT_EQ(s.FramesUntilStopped(1.0 / 60), 12);
  EXPECT_EQ(Silent().VoiceCount(), 1u) << "one voice per source, reused";

  s.source->SetClip(std::shared_ptr<SoundClip>());
  LogCapture log;
  s.source->Play();
  EXPECT_FALSE(s.source->IsPlaying());
  EXPECT_TRUE(log.Contains("without a clip", LogLevel::Warning));
}

TEST(AudioSystem, OneDevicePerEngineAdvancedOncePerFrame) {
  {
    Engine first;
    EXPECT_EQ(AudioSystem::Current().Advances(), 0u);
    for (int i = 0; i < 5; ++i) first.Frame(1.0 / 60);
    EXPECT_EQ(AudioSystem::Current().Advances(), 5u);
    EXPECT_STREQ(AudioDevice::Current().Name(), "silent");
    // The engine goes with a source still playing: the source is freed before the device it plays on.
    auto* source = first.CreateObject("Left playing")->AddComponent<SoundSource>();
    source->SetClip(SoundClip::Silence("hum", 1.0));
    source->SetLoop(true);
    source->Play();
    EXPECT_EQ(Silent().VoiceCount(), 1u);
  }
  // A later engine, possibly at the same address, starts with a system and device of its own.
  Engine second;
  AudioSystem& system = AudioSystem::Current();
  EXPECT_EQ(system.Advances(), 0u);
  second.Frame(1.0 / 60);
  EXPECT_EQ(system.Advances(), 1u);
  EXPECT_EQ(Silent().VoiceCount(), 0u);
}

TEST(AudioSystem, SwappingTheDeviceLeavesSourcesStoppedAndPlayable) {
  Speaker s(1.0);
  s.source->Play();
  s.Frames(10);
  AudioSystem::Current().UseDevice(std::make_unique<SilentAudioDevice>());
  EXPECT_FALSE(s.source->IsPlaying());
  EXPECT_EQ(s.source->Voice(), 0u);
  s.source->Play();
  EXPECT_EQ(s.FramesUntilStopped(1.0 / 60), 60);
}

// The device on its own, for what sources do not reach: unknown ids, seeking, an empty clip.
TEST(SilentAudioDevice, IgnoresUnknownVoicesAndKeepsPositionsInsideTheClip) {
  SilentAudioDevice d;
  d.Play(99);
  d.Pause(99);
  d.Seek(99, 1);
  EXPECT_EQ(d.Status(99), VoiceStatus::Stopped);
  EXPECT_EQ(d.CreateVoice(nullptr), 0u);

  VoiceId v = d.CreateVoice(SoundClip::Silence("x", 2.0));
  d.Advance(10);
  d.Play(v);
  d.Advance(10.5);
  EXPECT_NEAR(d.Position(v), 0.5, 1e-12);
  d.Seek(v, 5);  // past the end of a one-shot: it is over
  EXPECT_EQ(d.Status(v), VoiceStatus::Stopped);
  d.Play(v);
  d.Seek(v, -3);
  EXPECT_EQ(d.Position(v), 0.0);
  d.Advance(9);  // time never runs backwards
  EXPECT_EQ(d.Position(v), 0.0);
  d.Advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(d.Now(), 10.5);

  VoiceId empty = d.CreateVoice(SoundClip::Silence("empty", 0));
  d.SetLoop(empty, true);
  d.Play(empty);
  d.Advance(11);
  EXPECT_EQ(d.Status(empty), VoiceStatus::Playing) << "an empty loop plays on without dividing by zero";
  d.SetLoop(empty, false);
  d.Advance(11);
  EXPECT_EQ(d.Status(empty), VoiceStatus::Stopped);
  d.DestroyVoice(empty);
  d.DestroyVoice(empty);
  EXPECT_EQ(d.VoiceCount(), 1u);
}

}  // namespace
}  // namespace sk
