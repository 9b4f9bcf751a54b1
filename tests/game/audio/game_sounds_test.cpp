// The beach's sounds, heard through the shipped game scene: a walk through a level that holds one of each
// kind of moment plays each effect once, in the order she meets them, while the music loops in its own
// group; a burn sizzles before the lose figure; repeated announcements and resets make no sound.
#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_stream.h"
#include "game/audio/game_sounds.h"
#include "game/audio/sound_cues.h"
#include "game/player/player_controller.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

class GameSoundsTest : public test::GameSceneTest {
 protected:
  // From the scene's first frame, when its behaviours have started.
  void Listen() {
    Frames(1);
    sounds = engine.FindAnyObjectOfType<GameSounds>();
    ASSERT_NE(sounds, nullptr) << "the game scene has its sounds";
    sounds->OnSoundPlayed.Subscribe([this](const std::string& name) { heard.push_back(name); });
  }
  // What was heard since the last call, music aside.
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    for (const std::string& h : heard)
      if (h != "music_loop") out.push_back(h);
    heard.clear();
    return out;
  }

  GameSounds* sounds = nullptr;
  std::vector<std::string> heard;
};

TEST_F(GameSoundsTest, EachMomentOfAWalkSoundsOnceInTheOrderSheMeetsIt) {
  UseFixtureLevel("game/audio/every_sound.json");
  BootToGame();
  Listen();
  // The music started with the scene, looping in the music group.
  IAudioStream* music = sounds->MusicStream();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->GetLoop());
  EXPECT_EQ(music->GetGroup(), AudioGroupManager::Instance()->MusicGroup());

  TouchAndDrag(0);  // straight down the middle, through everything
  ASSERT_TRUE(RunUntil(GameState::Lose, 40)) << "the crab took her only piece: third on the podium";
  Frames(10);
  const std::vector<std::string> expected = {
      "pickup", "equip",      // the first hat is taken, then lands on her
      "pickup",               // the second hat is taken and goes: her head is already covered
      "shade_in", "shade_out",
      "sunscreen", "drink",
      "crab_hit",             // the crab strikes the hat off
      "lose",                 // the podium's third place, with no sizzle first
  };
  EXPECT_EQ(Heard(), expected);
  EXPECT_EQ(sounds->MusicStream(), music) << "one music loop for the whole run";
}

TEST_F(GameSoundsTest, ABurnSizzlesBeforeTheLoseFigureAndAResetIsSilent) {
  UseFixtureLevel("game/audio/every_sound.json");
  BootToGame();
  Listen();
  TouchAndDrag(300);  // off to the side, away from every piece and relief
  Frames(30);
  Heard();
  PlayerController::Instance()->SetTan(1.0f);
  Frames(1);
  ASSERT_EQ(State(), GameState::Lose);
  EXPECT_EQ(Heard(), std::vector<std::string>{"burn"});
  Frames(40);  // the figure waits half a second
  EXPECT_EQ(Heard(), std::vector<std::string>{"lose"});

  // The same state announced again, and the reset to a new attempt, are not moments of play.
  GameController::Instance()->SetGameState(GameState::Lose);
  Release();
  Frames(30);
  Tap(glm::vec2(8, 950));
  Frames(5);
  ASSERT_EQ(State(), GameState::WaitingForInput);
  EXPECT_EQ(Heard(), std::vector<std::string>{});
}

TEST_F(GameSoundsTest, ALitterSplatAndAWinHaveTheirOwnSounds) {
  UseFixtureLevel("game/audio/every_sound.json");
  BootToGame();
  Listen();
  SoundCues::Raise(SoundCue::Splat);
  EXPECT_EQ(Heard(), std::vector<std::string>{"litter_splat"});
  TouchAndDrag(0);
  Frames(5);
  GameController::Instance()->SetGameState(GameState::Win);
  EXPECT_EQ(Heard(), std::vector<std::string>{"win"});
}

}  // namespace
}  // namespace sk
