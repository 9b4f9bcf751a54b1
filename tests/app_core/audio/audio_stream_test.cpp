// Streams: the three levels combined onto the sound source and re-applied on every change, completion
// (never while paused, callbacks in order with the pool's return first), builders that are dropped, and the
// handlers that stay registered once however often a pooled stream is reused.
#include "app_core/audio/audio_button.h"
#include "app_core/audio/audio_container_extensions.h"
#include "app_core/audio/audio_stream_extensions.h"
#include "audio_test_support.h"
#include "engine/core/log.h"
#include "engine/ui/ui_button.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sk {
namespace {

using test::AudioRig;
using Flag = OverrideAudioSettingsFlag;

// Play returns the interface, while the sound source, the scene object and the callback count are
// reached through the concrete class. A null stream stays null here, which lets the tests assert
// on the result.
AudioStream* Concrete(IAudioStream* s) { return dynamic_cast<AudioStream*>(s); }

TEST(AudioStream, PlayingAClipAloneUsesAPooledStreamInTheDefaultGroup) {
  AudioRig rig;
  // The pool is filled with ten streams before anything plays, so the first sounds need no new
  // objects.
  EXPECT_EQ(rig.StreamPool().AllCount(), 10u);
  EXPECT_EQ(rig.StreamPool().GetObject().GetScene(), &rig.engine.PersistentScene());
  Asset<SoundClip> clip = AudioRig::Clip("Pop", 1);
  AudioStream* s = Concrete(AudioStream::Play(clip));
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->GetObject().GetComponent<PoolableElement>(), nullptr);
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 1u);
  EXPECT_EQ(s->GetGroup(), rig.groups->DefaultGroup());
  EXPECT_EQ(s->GetClip(), clip);
  EXPECT_FALSE(s->GetID());
  EXPECT_FALSE(s->GetLoop());
  EXPECT_EQ(s->GetOverrideGroupFlags(), Flag::None);
  EXPECT_EQ(s->Settings().GetVolume(), 1.f);
  EXPECT_FALSE(s->Settings().GetMute());
  EXPECT_FALSE(s->Settings().GetPause());
  SoundSource& source = *s->GetSource();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.GetSpatialBlend(), 0.f);
  // These are the largest finite float and its negative, so the distance range covers every finite
  // distance. Together with a spatial blend of 0 the sound is plain 2D.
  EXPECT_EQ(source.GetMaxDistance(), 3.4028235e38f);
  EXPECT_EQ(source.GetMinDistance(), -3.4028235e38f);
}

TEST(AudioStream, TheThreeLevelsCombine) {
  struct Level {
    // The defaults are neutral: volume 1 changes no product, and an unset mute or pause adds
    // nothing. An empty pair of braces in the table therefore means "this level has no effect".
    float volume = 1;
    bool mute = false, pause = false;
  };
  struct Case {
    const char* name;
    Level own, global, group;
    Flag flags;
    bool music;  // in the "Music" group instead of "Default"
    float volume;
    bool mute, pause;
  };
  // Volumes multiply: 0.5 x 0.8 x 0.5 = 0.2. With the volume flag the group's factor drops out,
  // leaving 0.5 x 0.8 = 0.4. Mute and pause hold as soon as one level sets them. A flag removes
  // the group's say on its own property alone, and no flag reaches the global level.
  const std::vector<Case> cases = {
      {"all neutral", {}, {}, {}, Flag::None, false, 1.f, false, false},
      {"product of three", {0.5f}, {0.8f}, {0.5f}, Flag::None, false, 0.2f, false, false},
      {"group volume overridden", {0.5f}, {0.8f}, {0.5f}, Flag::Volume, false, 0.4f, false, false},
      {"global volume is never overridden", {1}, {0.25f}, {1}, Flag::Volume | Flag::Mute | Flag::Pause, false, 0.25f, false, false},
      {"the music group's volume", {}, {}, {0.3f}, Flag::None, true, 0.3f, false, false},
      {"own mute", {1, true}, {}, {}, Flag::None, false, 1.f, true, false},
      {"global mute", {}, {1, true}, {}, Flag::Mute, false, 1.f, true, false},
      {"group mute", {}, {}, {1, true}, Flag::None, false, 1.f, true, false},
      {"group mute overridden", {}, {}, {1, true}, Flag::Mute, false, 1.f, false, false},
      {"own pause", {1, false, true}, {}, {}, Flag::None, false, 1.f, false, true},
      {"global pause through every override", {}, {1, false, true}, {}, Flag::Pause, false, 1.f, false, true},
      {"group pause", {}, {}, {1, false, true}, Flag::None, false, 1.f, false, true},
      {"group pause overridden", {}, {}, {1, false, true}, Flag::Pause, false, 1.f, false, false},
      {"volume override keeps the group's mute", {}, {}, {0.1f, true}, Flag::Volume, false, 1.f, true, false},
  };
  for (const Case& c : cases) {
    AudioRig rig;
    // The levels are set on the same group the stream will join, and before Play, so this table
    // checks the values a stream starts with. Later changes are covered by the next test.
    AudioSettingsLayer& group = (c.music ? rig.Music() : rig.Default()).Settings();
    rig.Global().SetVolume(c.global.volume);
    rig.Global().SetMute(c.global.mute);
    rig.Global().SetPause(c.global.pause);
    group.SetVolume(c.group.volume);
    group.SetMute(c.group.mute);
    group.SetPause(c.group.pause);
    AudioStreamPlayArgs args;
    args.volume = c.own.volume;
    args.mute = c.own.mute;
    args.pause = c.own.pause;
    args.overrideGroupFlags = c.flags;
    if (c.music) args.group = rig.groups->MusicGroup();
    AudioStream* s = Concrete(AudioStream::Play(AudioRig::Clip("Tone", 1), args));
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_FLOAT_EQ(s->GetSource()->GetVolume(), c.volume) << c.name;
    EXPECT_EQ(s->GetSource()->GetMute(), c.mute) << c.name;
    EXPECT_EQ(s->IsEffectivelyPaused(), c.pause) << c.name;
    EXPECT_EQ(s->GetSource()->IsPaused(), c.pause) << c.name << ": a stream started while paused is held at once";
  }
}

TEST(AudioStream, AChangeOnAnyLevelIsAppliedAtOnce) {
  struct Step {
    const char* name;
    void (*act)(AudioRig&, AudioStream&);
    float volume;
    bool mute, pause;
  };
  // The steps build on each other, so their order is part of the test. Volume runs 0.5, then x 0.5
  // = 0.25, then x 0.8 = 0.2. Overriding the group takes its 0.5 out again and gives 0.4, and
  // dropping the override returns to 0.2. A step inserted or moved changes the expected values
  // after it.
  const std::vector<Step> steps = {
      {"own volume", [](AudioRig&, AudioStream& s) { s.Settings().SetVolume(0.5f); }, 0.5f, false, false},
      {"group volume", [](AudioRig& r, AudioStream&) { r.Default().Settings().SetVolume(0.5f); }, 0.25f, false, false},
      {"global volume", [](AudioRig& r, AudioStream&) { r.Global().SetVolume(0.8f); }, 0.2f, false, false},
      {"override the group's volume", [](AudioRig&, AudioStream& s) { s.SetOverrideGroupFlags(Flag::Volume); }, 0.4f, false, false},
      {"group mute", [](AudioRig& r, AudioStream&) { r.Default().Settings().SetMute(true); }, 0.4f, true, false},
      {"group unmute", [](AudioRig& r, AudioStream&) { r.Default().Settings().SetMute(false); }, 0.4f, false, false},
      {"global mute", [](AudioRig& r, AudioStream&) { r.Global().SetMute(true); }, 0.4f, true, false},
      {"own mute under the global one", [](AudioRig&, AudioStream& s) { s.Settings().SetMute(true); }, 0.4f, true, false},
      {"global unmute, own still on", [](AudioRig& r, AudioStream&) { r.Global().SetMute(false); }, 0.4f, true, false},
      {"own unmute", [](AudioRig&, AudioStream& s) { s.Settings().SetMute(false); }, 0.4f, false, false},
      {"own pause", [](AudioRig&, AudioStream& s) { s.Settings().SetPause(true); }, 0.4f, false, true},
      {"own unpause", [](AudioRig&, AudioStream& s) { s.Settings().SetPause(false); }, 0.4f, false, false},
      {"global pause", [](AudioRig& r, AudioStream&) { r.Global().SetPause(true); }, 0.4f, false, true},
      {"global unpause", [](AudioRig& r, AudioStream&) { r.Global().SetPause(false); }, 0.4f, false, false},
      {"group pause", [](AudioRig& r, AudioStream&) { r.Default().Settings().SetPause(true); }, 0.4f, false, true},
      {"drop the overrides", [](AudioRig&, AudioStream& s) { s.SetOverrideGroupFlags(Flag::None); }, 0.2f, false, true},
      {"group unpause", [](AudioRig& r, AudioStream&) { r.Default().Settings().SetPause(false); }, 0.2f, false, false},
  };
  AudioRig rig;
  // The same stream goes through all the steps and no frame runs between them, so a change that
  // waited for the next frame would fail.
  AudioStream* s = Concrete(AudioStream::Play(AudioRig::Clip("Tone", 10)));
  ASSERT_NE(s, nullptr);
  for (const Step& step : steps) {
    step.act(rig, *s);
    EXPECT_FLOAT_EQ(s->GetSource()->GetVolume(), step.volume) << step.name;
    EXPECT_EQ(s->GetSource()->GetMute(), step.mute) << step.name;
    EXPECT_EQ(s->GetSource()->IsPaused(), step.pause) << step.name;
    // A held source reports itself as not playing, so IsPlaying alone cannot tell a paused sound
    // from a finished one. IsPaused is needed to separate the two.
    EXPECT_EQ(s->GetSource()->IsPlaying(), !step.pause) << step.name;
  }
}

TEST(AudioStream, APausedStreamDoesNotCompleteAndResumesWhereItWas) {
  AudioRig rig;
  int effectDone = 0, musicDone = 0;
  AudioStream* effect = Concrete(AudioStream::Play(AudioRig::Clip("Splash", 0.5), {.onComplete = [&] { ++effectDone; }}));
  AudioStream* music = Concrete(AudioStream::Play(AudioRig::Clip("Theme", 0.5),
                                                  {.group = rig.groups->MusicGroup(), .onComplete = [&] { ++musicDone; }}));
  // Both clips last half a second, or 30 frames, so after 15 frames a quarter second is left when
  // the pause comes.
  rig.Frames(15);
  double heldAt = effect->GetSource()->Time();
  TimeManager::Instance()->SetIsPaused(true);
  EXPECT_TRUE(effect->GetSource()->IsPaused());
  EXPECT_TRUE(music->GetSource()->IsPlaying()) << "the time manager's pause leaves music alone";
  // Twice the length of the clips: the music ends in this time, while the effect must keep its
  // position, its callback and its place outside the pool.
  rig.Frames(60);
  EXPECT_EQ(effectDone, 0) << "no completion while paused";
  EXPECT_EQ(musicDone, 1);
  EXPECT_TRUE(effect->GetObject().ActiveSelf());
  EXPECT_DOUBLE_EQ(effect->GetSource()->Time(), heldAt);

  TimeManager::Instance()->SetIsPaused(false);
  EXPECT_TRUE(effect->GetSource()->IsPlaying());
  EXPECT_DOUBLE_EQ(effect->GetSource()->Time(), heldAt);
  // With the 15 frames before the pause this makes 29 of 30, one short of the end. The two frames
  // after it cross the end even if rounding delays it by a frame.
  rig.Frames(14);
  EXPECT_EQ(effectDone, 0) << "a quarter second of the clip was still to play";
  rig.Frames(2);
  EXPECT_EQ(effectDone, 1);
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);
}

TEST(AudioStream, StoppingRunsThePoolReturnFirstThenTheCallersCallbacksInOrder) {
  AudioRig rig;
  std::vector<std::string> order;
  AudioStream* s = nullptr;
  // The returned callback captures name by value, because the parameter is gone once look returns.
  // It captures s by reference, because s is still null when the first callback is built and gets
  // its value after Play. The callbacks run at Stop, when s is set.
  auto look = [&](const char* name) {
    return [&, name] {
      order.push_back(std::string(name) + (s->GetObject().ActiveSelf() ? " active" : " pooled") +
                      (s->GetGroup() ? " grouped" : " ungrouped"));
    };
  };
  s = Concrete(AudioStream::Play(AudioRig::Clip("Bell", 5), {.id = "bell", .onComplete = look("first")}));
  ASSERT_EQ(AudioStreamExtensions::SetOnComplete(s, look("second")), s);
  // The caller gave two callbacks. The third is the pool's return, which was registered ahead of
  // them when the stream was taken out.
  EXPECT_EQ(s->CompletionCallbackCount(), 3u);
  EXPECT_EQ(rig.groups->GetStream("bell"), s);

  EXPECT_EQ(AudioStreamExtensions::Stop(s), s);
  // Both callers already see the stream inactive and without a group, so its return to the pool
  // came first. A callback that needs the stream's id, clip or group would find them reset by
  // then.
  EXPECT_EQ(order, (std::vector<std::string>{"first pooled ungrouped", "second pooled ungrouped"}));
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);
  // The stream can still be read through s because a pooled object is deactivated, not destroyed.
  // The reset has to be complete, or the next use would inherit the old id, clip or callbacks.
  EXPECT_FALSE(s->GetObject().ActiveSelf());
  EXPECT_EQ(s->GetGroup(), nullptr);
  EXPECT_FALSE(s->GetClip());
  EXPECT_FALSE(s->GetID());
  EXPECT_EQ(s->CompletionCallbackCount(), 0u);
  EXPECT_EQ(rig.groups->GetStream("bell"), nullptr);
  rig.Frames(3);
  EXPECT_EQ(order.size(), 2u) << "callbacks run once";
}

TEST(AudioStream, ACallbackThatPlaysAgainGetsTheSameStreamAndKeepsItsOwnUse) {
  AudioRig rig;
  int secondDone = 0;
  Asset<SoundClip> clip = AudioRig::Clip("Step", 0.1);
  IAudioStream* second = nullptr;
  // The new Play happens inside the completion of the old one, after the pool return has run, so
  // the pool can hand out the very stream that is just completing. Clearing the callback list
  // after the callbacks had run would wipe the ones registered for the new use.
  IAudioStream* first = AudioStream::Play(clip, {.onComplete = [&] {
    second = AudioStream::Play(clip, {.onComplete = [&] { ++secondDone; }});
  }});
  // The clip lasts 0.1 seconds, or 6 frames, so after 8 frames the first use is over and the
  // second is still sounding. The next 8 finish the second one.
  rig.Frames(8);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, first) << "the pool hands out the one it took back last";
  EXPECT_EQ(Concrete(second)->CompletionCallbackCount(), 2u) << "the new use keeps its pool return and callback";
  rig.Frames(8);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u) << "the second use went back to the pool too";
}

TEST(AudioStream, ABuilderGivenBackOrDroppedReturnsItsStreamUnplayed) {
  AudioRig rig;
  // Kept as a separate pointer because the builder forgets its stream on Dispose, and the reset is
  // checked on the stream afterwards.
  AudioStream* disposed;
  {
    AudioStream::Builder b = AudioStream::GetBuilder();
    disposed = b.Stream();
    ASSERT_NE(disposed, nullptr);
    // Clip, group and id are set so that giving the stream back has something to undo.
    b.SetClip(AudioRig::Clip("Unused", 1)).SetGroup(rig.groups->MusicGroup()).SetID("x");
    EXPECT_EQ(rig.StreamPool().ActiveCount(), 1u);
    b.Dispose();
    EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);
    EXPECT_EQ(b.Stream(), nullptr);
    LogCapture capture;
    b.SetVolume(0.5f);
    EXPECT_EQ(b.Play(), nullptr);
    // One warning comes from SetVolume and one from Play. Both calls remain allowed on an empty
    // builder and Play answers with null, so a chain of calls does not break off.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u) << "an empty builder warns and does nothing";
  }
  EXPECT_FALSE(disposed->GetObject().ActiveSelf());
  EXPECT_EQ(disposed->GetGroup(), nullptr);
  EXPECT_FALSE(disposed->GetClip());
  EXPECT_TRUE(rig.Music().Streams().empty());

  { AudioStream::Builder dropped = AudioStream::GetBuilder(); }
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);

  AudioStream::Builder played = AudioStream::GetBuilder();
  IAudioStream* s = played.SetClip(AudioRig::Clip("Used", 1)).Play();
  // Play hands the stream over and leaves the builder empty. If the builder kept it, this call or
  // its destructor would pull a sounding stream back into the pool.
  played.Dispose();
  EXPECT_TRUE(Concrete(s)->GetObject().ActiveSelf()) << "after Play there is nothing to give back";

  // The builder refuses a null stream at construction instead of turning into the empty, warning
  // kind that Dispose leaves behind.
  EXPECT_THROW(AudioStream::Builder(static_cast<IAudioStream*>(nullptr)), std::invalid_argument);
}

TEST(AudioStream, ALoopingStreamCompletesOnlyWhenStopped) {
  AudioRig rig;
  int done = 0;
  IAudioStream* s = AudioStream::Play(AudioRig::Clip("Waves", 0.1), {.loop = true, .onComplete = [&] { ++done; }});
  EXPECT_TRUE(s->GetLoop());
  // Sixty frames are one second, ten times the length of the clip, so reaching the clip's end
  // again and again must not count as completion.
  rig.Frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(Concrete(s)->GetSource()->IsPlaying());
  AudioStreamExtensions::Stop(s);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(s->GetLoop()) << "reset on its way back to the pool";
}

TEST(AudioStream, ReusedStreamsKeepOneRegistrationPerHandler) {
  AudioRig rig;
  const size_t pooled = rig.StreamPool().AllCount();
  Asset<SoundClip> clip = AudioRig::Clip("Tick", 0.05);
  // Even rounds use the default group and odd ones "Music", with a second sound in every third
  // round. That is 80 plays through ten streams, so the streams must be reused. The clip lasts 3
  // frames and 4 are run, so every round ends with its streams back in the pool.
  for (int i = 0; i < 60; ++i) {
    AudioStream::Play(clip, {.group = i % 2 ? rig.groups->MusicGroup() : nullptr});
    if (i % 3 == 0) AudioStream::Play(clip);
    rig.Frames(4);
  }
  ASSERT_EQ(rig.StreamPool().ActiveCount(), 0u);
  ASSERT_EQ(rig.StreamPool().AllCount(), pooled) << "the ten were enough";
  // Every idle stream once on the global layer; the master-volume handler of the settings manager besides.
  EXPECT_EQ(rig.Global().OnVolumeChanged.ListenerCount(), pooled + 1);
  // Idle streams stay subscribed to the global level but leave their group's level when they
  // return. The global count therefore equals the pool's size and the group counts are 0. A
  // handler added at each reuse would push the global count far beyond ten.
  EXPECT_EQ(rig.Global().OnMute.ListenerCount(), pooled);
  EXPECT_EQ(rig.Global().OnPause.ListenerCount(), pooled);
  EXPECT_EQ(rig.Default().Settings().OnVolumeChanged.ListenerCount(), 0u);
  EXPECT_EQ(rig.Music().Settings().OnPause.ListenerCount(), 0u);
  std::vector<AudioStream*> all;
  // The second argument includes inactive objects. It is needed here because all the pooled
  // streams are deactivated at this point and would otherwise be left out.
  rig.StreamPool().GetObject().GetComponentsInChildren(all, true);
  ASSERT_EQ(all.size(), pooled);
  for (AudioStream* s : all) {
    EXPECT_EQ(s->Settings().OnVolumeChanged.ListenerCount(), 1u);
    EXPECT_EQ(s->Settings().OnMute.ListenerCount(), 1u);
    EXPECT_EQ(s->Settings().OnPause.ListenerCount(), 1u);
  }
  AudioStream* playing = Concrete(AudioStream::Play(clip));
  // Playing subscribes the stream to its group again, exactly once, while its subscription to its
  // own level stays at one.
  EXPECT_EQ(rig.Default().Settings().OnMute.ListenerCount(), 1u);
  EXPECT_EQ(playing->Settings().OnMute.ListenerCount(), 1u);
}

TEST(AudioStreamExtensions, NoneIsStreamNotFound) {
  AudioRig rig;
  struct Case {
    const char* name;
    IAudioStream* (*call)();
  };
  // Each helper accepts a null stream, returns null and logs one warning. The SetOnComplete case
  // fails if its callback is run, so a missing stream must not be treated as one that has
  // finished.
  const std::vector<Case> cases = {
      {"SetID", [] { return AudioStreamExtensions::SetID(nullptr, "a"); }},
      {"SetOnComplete", [] { return AudioStreamExtensions::SetOnComplete(nullptr, [] { ADD_FAILURE(); }); }},
      {"SetOverrideGroupFlags", [] { return AudioStreamExtensions::SetOverrideGroupFlags(nullptr, Flag::Volume); }},
      {"Stop", [] { return AudioStreamExtensions::Stop(nullptr); }},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    EXPECT_EQ(c.call(), nullptr) << c.name;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.name;
    EXPECT_EQ(capture.Lines()[0].text, "Stream not found.") << c.name;
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning) << c.name;
  }
}

TEST(AudioStream, AStreamOnAScenesOwnSourceStaysAndIsResetWhenDeactivated) {
  AudioRig rig;
  SceneObject* speaker = rig.engine.CreateObject("Speaker");
  auto* source = speaker->AddComponent<SoundSource>();
  int done = 0;
  // Giving a source makes Play put a stream on that source's object and leave the pool alone, so
  // there is no pool return to reset the stream when the sound ends.
  IAudioStream* s = AudioStream::Play(AudioRig::Clip("Horn", 0.1), {.source = source, .id = "horn", .onComplete = [&] { ++done; }});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Concrete(s)->GetSource(), source);
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);
  EXPECT_EQ(s->GetGroup(), rig.groups->DefaultGroup());
  rig.Frames(10);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(speaker->ActiveSelf()) << "not pooled: it stays where it is";
  EXPECT_EQ(s->GetGroup(), rig.groups->DefaultGroup());
  // Deactivation is what resets a stream, and completion alone is not: the group was still there
  // after the sound had ended. Pooled streams get the same reset because returning to the pool
  // deactivates them.
  speaker->SetActive(false);
  EXPECT_EQ(s->GetGroup(), nullptr);
  EXPECT_FALSE(s->GetID());
  // CreateFromSource does not look for an existing stream on the source. Play made the first one
  // above and this call adds a second, so a caller who wants to go on with the first must keep its
  // pointer.
  EXPECT_EQ(AudioStream::CreateFromSource(*source)->GetSource(), source);
  std::vector<AudioStream*> onSpeaker;
  speaker->GetComponents(onSpeaker);
  EXPECT_EQ(onSpeaker.size(), 2u) << "every call adds another stream";
}

TEST(AudioButton, ATapRestartsTheControlsSoundInsteadOfLayeringIt) {
  AudioRig rig;
  SceneObject* control = rig.engine.CreateObject("PlayButton");
  auto* button = control->AddComponent<UiButton>();
  auto* audio = control->AddComponent<AudioButton>();
  audio->SetAudioClip(AudioRig::Clip("Click", 0.5));
  button->Click();
  IAudioStream* first = audio->ButtonStream();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetGroup(), rig.groups->DefaultGroup());
  rig.Frames(2);
  // Two frames into a clip of 30, so the first sound is certainly still running when the second
  // tap arrives.
  button->Click();
  IAudioStream* second = audio->ButtonStream();
  ASSERT_NE(second, nullptr);
  // The pool may hand the stopped stream straight out again, so the two pointers can be equal and
  // comparing them would prove nothing. The number of active streams and the position at 0 show
  // the restart instead.
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 1u) << "the first sound was stopped before the second started";
  EXPECT_DOUBLE_EQ(Concrete(second)->GetSource()->Time(), 0.0);
  // More than the 30 frames of the clip. The button has to drop its pointer by then, because the
  // pooled stream may go to some other sound next.
  rig.Frames(40);
  EXPECT_EQ(audio->ButtonStream(), nullptr) << "cleared when its sound ends";
  EXPECT_EQ(rig.StreamPool().ActiveCount(), 0u);
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

TEST(AudioStreamManager, ASecondManagerGoesAndThePoolStays) {
  test::AudioRig rig;
  Pool* pool = rig.streams->StreamPool();
  SceneObject* second = rig.engine.CreateObject("AudioStreamManager");
  // As with the other managers, the duplicate is destroyed at the end of the frame, so it is
  // watched through a Ref.
  Ref<SceneObject> secondRef(second);
  second->AddComponent<AudioStreamManager>();
  rig.Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(AudioStreamManager::Instance(), rig.streams);
  EXPECT_EQ(rig.streams->StreamPool(), pool);
  // Ten and not twenty: the second manager neither refilled the existing pool nor replaced it with
  // one of its own.
  EXPECT_EQ(pool->AllCount(), 10u);
  EXPECT_EQ(rig.engine.PersistentScene().Roots().back().get(), &rig.streams->GetObject())
      << "the pool lives under the manager, not beside it";
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

TEST(AudioStream, ACopyCarriesIdSourceLayerAndFlagsButNotGroupOrCallbacks) {
  test::AudioRig rig;
  SceneObject* original = rig.engine.CreateObject("Speaker");
  // The stream is built on the scene's own source rather than taken from the pool, so copying it
  // involves no pool bookkeeping.
  AudioStream* s = AudioStream::CreateFromSource(*original->AddComponent<SoundSource>());
  s->SetID("horn");
  s->Settings().SetVolume(0.5f);
  s->Settings().SetMute(true);
  s->SetOverrideGroupFlags(OverrideAudioSettingsFlag::Volume | OverrideAudioSettingsFlag::Pause);
  // Group and callback are set on the original so that their absence from the copy says something.
  // A copied callback would run for a sound its owner never started.
  s->SetGroup(rig.groups->MusicGroup());
  s->SetOnComplete([] {});
  AudioStream* copy = Instantiate(*s);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSource(), copy->GetObject().GetComponent<SoundSource>()) << "its own source, not the original's";
  EXPECT_EQ(copy->GetID(), std::optional<std::string>("horn"));
  EXPECT_EQ(copy->Settings().GetVolume(), 0.5f);
  EXPECT_TRUE(copy->Settings().GetMute());
  EXPECT_EQ(copy->GetOverrideGroupFlags(), OverrideAudioSettingsFlag::Volume | OverrideAudioSettingsFlag::Pause);
  EXPECT_EQ(copy->GetGroup(), nullptr);
  EXPECT_EQ(copy->CompletionCallbackCount(), 0u);
  // The group lists the original alone. A copy that had kept the group pointer without joining
  // would disagree with this list, which is why the copy's group is checked for null as well.
  EXPECT_EQ(rig.Music().Streams().size(), 1u);
}

}  // namespace
}  // namespace sk
