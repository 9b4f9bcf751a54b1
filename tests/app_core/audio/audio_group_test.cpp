// The group registry: "Music" and "Default" first, further groups on demand, lookups across groups in
// creation order, and the time manager's pause reaching the "Default" group only.
#include "app_core/audio/audio_container_extensions.h"
#include "audio_test_support.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using test::AudioRig;

TEST(AudioGroupManager, StartsWithMusicAndDefaultAndMakesMoreOnDemand) {
  AudioRig rig;
  ASSERT_EQ(AudioGroupManager::Instance(), rig.groups);
  EXPECT_EQ(rig.groups->GetObject().GetScene(), &rig.engine.PersistentScene());
  EXPECT_EQ(rig.groups->GroupCount(), 2u);
  EXPECT_EQ(*rig.Music().GetID(), "Music");
  EXPECT_EQ(*rig.Default().GetID(), "Default");
  EXPECT_EQ(rig.groups->GetGroup("Music"), rig.groups->MusicGroup());
  EXPECT_EQ(rig.groups->GetGroup("Default"), rig.groups->DefaultGroup());

  // A missing id yields no group and creates none, so the count stays at two.
  EXPECT_EQ(rig.groups->GetGroup(std::nullopt), nullptr);
  EXPECT_EQ(rig.groups->GroupCount(), 2u);

  // "music" matches no existing id and so becomes a third group with neutral settings: volume 1,
  // not muted, not paused. The repeated call at the end returns the same pointer, so a group is
  // made once per id.
  AudioGroup* lower = rig.groups->GetGroup("music");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, rig.groups->MusicGroup()) << "ids are compared case-sensitively";
  EXPECT_EQ(rig.groups->GroupCount(), 3u);
  EXPECT_EQ(lower->Settings().GetVolume(), 1.f);
  EXPECT_FALSE(lower->Settings().GetMute());
  EXPECT_FALSE(lower->Settings().GetPause());
  EXPECT_EQ(rig.groups->GetGroup("music"), lower);
}

TEST(AudioGroupManager, TheTimeManagersPausePausesTheDefaultGroupOnly) {
  AudioRig rig;
  // Made before the pause is switched on, so the group had the chance to receive it and its
  // unpaused state means something.
  AudioGroup* other = rig.groups->GetGroup("Ambience");
  TimeManager::Instance()->SetIsPaused(true);
  EXPECT_TRUE(rig.Default().Settings().GetPause());
  EXPECT_FALSE(rig.Music().Settings().GetPause());
  EXPECT_FALSE(other->Settings().GetPause());
  TimeManager::Instance()->SetIsPaused(false);
  EXPECT_FALSE(rig.Default().Settings().GetPause());
}

TEST(AudioGroupManager, ASecondRegistryLeavesTheFirstAlone) {
  AudioRig rig;
  SceneObject* second = rig.engine.CreateObject("AudioGroupManager");
  // The newcomer is deactivated during AddComponent but destroyed only when the frame ends, so the
  // Ref is needed to see the second stage without touching freed memory.
  Ref<SceneObject> secondRef(second);
  auto* newcomer = second->AddComponent<AudioGroupManager>();
  EXPECT_FALSE(second->ActiveSelf()) << "deactivated at once";
  EXPECT_EQ(AudioGroupManager::Instance(), rig.groups);
  // The rejected registry stops before it builds "Music" and "Default", so no second pair of
  // groups exists even for the rest of this frame.
  EXPECT_EQ(newcomer->GroupCount(), 0u);
  rig.Frames(1);
  EXPECT_FALSE(secondRef) << "gone at the end of the frame";
  // Checked after the newcomer is gone, because its removal must not take the first registry's
  // pause subscription with it.
  TimeManager::Instance()->SetIsPaused(true);
  EXPECT_TRUE(rig.Default().Settings().GetPause()) << "the first registry still follows the pause";
}

TEST(AudioGroupManager, WithoutATimeManagerItSaysSoAndStillWorks) {
  // A bare engine is used because the rig brings a time manager along. The capture has to exist
  // before the component is added, since the error is logged during creation.
  Engine engine;
  LogCapture capture;
  auto* groups = engine.CreateObject("AudioGroupManager")->AddComponent<AudioGroupManager>();
  EXPECT_TRUE(capture.Contains("no TimeManager", LogLevel::Error));
  EXPECT_NE(groups->DefaultGroup(), nullptr);
}

// Streams on their own sources, so the lookups see exactly the members placed here.
struct Placed {
  AudioRig rig;
  Asset<SoundClip> jingle = AudioRig::Clip("Jingle", 1);
  Asset<SoundClip> twin = AudioRig::Clip("Jingle", 1);  // another clip with the same name
  // The group is joined last, when id and clip are already set. The order of Place calls is
  // therefore the order of members within a group.
  AudioStream* Place(IAudioGroup* group, std::optional<std::string> id, const Asset<SoundClip>& clip) {
    auto* source = rig.engine.CreateObject("Speaker")->AddComponent<SoundSource>();
    AudioStream* s = AudioStream::CreateFromSource(*source);
    s->SetID(std::move(id));
    s->SetClip(clip);
    s->SetGroup(group);
    return s;
  }
};

TEST(AudioGroupManager, LookupsGoThroughTheGroupsInCreationOrder) {
  Placed p;
  // Placed before the music stream on purpose: if lookups followed the order of placing, this one
  // would be found first.
  AudioStream* inDefault = p.Place(p.rig.groups->DefaultGroup(), "theme", p.jingle);
  AudioStream* inMusic = p.Place(p.rig.groups->MusicGroup(), "theme", p.twin);
  AudioStream* noId = p.Place(p.rig.groups->MusicGroup(), std::nullopt, Asset<SoundClip>());
  AudioStream* second = p.Place(p.rig.groups->DefaultGroup(), "theme", p.jingle);
  IAudioGroupManager& g = *p.rig.groups;

  EXPECT_EQ(g.GetStream("theme"), inMusic) << "Music was made first";
  // Traced: Music holds inMusic and noId, Default holds inDefault and second. Walking Music and
  // then Default gives inMusic, inDefault, second, and noId drops out because it has no id to
  // match.
  EXPECT_EQ(g.GetStreams("theme"), (std::vector<IAudioStream*>{inMusic, inDefault, second}));
  EXPECT_EQ(g.GetStreamByClip(p.jingle.Get()), inDefault) << "the very clip, not its name";
  EXPECT_EQ(g.GetStreamsByClip(p.jingle.Get()), (std::vector<IAudioStream*>{inDefault, second}));
  EXPECT_EQ(g.GetStreamByClip("Jingle"), inMusic);
  EXPECT_EQ(g.GetStreamsByClip("Jingle"), (std::vector<IAudioStream*>{inMusic, inDefault, second}));
  EXPECT_EQ(g.GetStream("Theme"), nullptr);

  // None keys: nothing on the registry, no list at all on a group.
  EXPECT_EQ(g.GetStream(std::nullopt), nullptr);
  // A null pointer selects the overload that compares clips, and nullopt the one that compares
  // names. Both count as "no key", so neither may match noId, whose clip is empty too.
  EXPECT_EQ(g.GetStreamByClip(nullptr), nullptr);
  EXPECT_EQ(g.GetStreamByClip(std::nullopt), nullptr);
  EXPECT_TRUE(g.GetStreams(std::nullopt).empty());
  EXPECT_TRUE(g.GetStreamsByClip(static_cast<const SoundClip*>(nullptr)).empty());
  EXPECT_TRUE(g.GetStreamsByClip(std::nullopt).empty());
  IAudioGroup& music = p.rig.Music();
  // A group tells two cases apart that the registry merges: nullopt means there was no key to
  // search with, an empty list means the search found nothing. A caller on a group has to check
  // the optional before using the list.
  EXPECT_EQ(music.GetStreams(std::nullopt), std::nullopt);
  EXPECT_EQ(music.GetStreamsByClip(static_cast<const SoundClip*>(nullptr)), std::nullopt);
  EXPECT_EQ(music.GetStreamsByClip(std::nullopt), std::nullopt);
  EXPECT_EQ(music.GetStreams("nothing"), std::vector<IAudioStream*>{}) << "no match: an empty list";
  EXPECT_EQ(music.GetStreamByClip(""), nullptr) << "a stream without a clip never matches a name";

  // Leaving and joining keeps the order of joining.
  inMusic->SetGroup(p.rig.groups->DefaultGroup());
  // The moved stream goes to the end of Default, behind second, although it was placed earlier
  // than second. Music now holds no stream with the id "theme", so the lookup below falls through
  // to inDefault.
  EXPECT_EQ(p.rig.Music().Streams(), (std::vector<IAudioStream*>{noId}));
  EXPECT_EQ(p.rig.Default().Streams(), (std::vector<IAudioStream*>{inDefault, second, inMusic}));
  EXPECT_EQ(g.GetStream("theme"), inDefault);
}

TEST(AudioGroupManager, ADestroyedStreamLeavesItsGroup) {
  Placed p;
  AudioStream* s = p.Place(p.rig.groups->DefaultGroup(), "gone", p.jingle);
  // Destruction takes effect at once, with no frame in between, so the stream has to leave its
  // group while it is being destroyed. Otherwise the lookup below would read a freed stream.
  p.rig.engine.DestroyNow(&s->GetObject());
  EXPECT_TRUE(p.rig.Default().Streams().empty());
  EXPECT_EQ(p.rig.groups->GetStream("gone"), nullptr);
}

}  // namespace
}  // namespace sk
