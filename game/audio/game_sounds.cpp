/*
 * Turns the events of play into one-shot sounds and keeps a single music loop going. OnStart finds
 * the game controller, player and outfit, copies the current state and shade flag, and subscribes;
 * the state and shade handlers then compare each announcement with the copy, so a repeat stays
 * silent. The equip sound and the lose sound after a burn wait in delayed calls, which a return to
 * WaitingForInput or the end of this object cancels. OnDestroy gives the subscriptions back but
 * leaves the music playing.
 */
#include "game/audio/game_sounds.h"

#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_stream.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_controller.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(GameSounds)

namespace {
constexpr const char* kMusicId = "music";
}

void GameSounds::Reflect(FieldVisitor& v) {
  v.Field("_pickup", _pickup);
  v.Field("_equip", _equip);
  v.Field("_strike", _strike);
  v.Field("_splat", _splat);
  v.Field("_sunscreen", _sunscreen);
  v.Field("_drink", _drink);
  v.Field("_shadeIn", _shadeIn);
  v.Field("_shadeOut", _shadeOut);
  v.Field("_burn", _burn);
  v.Field("_win", _win);
  v.Field("_lose", _lose);
  v.Field("_music", _music);
  v.Field("_equipDelay", _equipDelay);
  v.Field("_loseAfterBurnDelay", _loseAfterBurnDelay);
}

void GameSounds::OnStart() {
  game_ = GameController::Instance();
  player_ = PlayerController::Instance();
  outfit_ = Engine::Current().FindAnyObjectOfType<EquipmentController>(true);
  if (GameController* g = game_.Get()) {
    // Read before subscribing, so the first announcement is compared with the state in force and
    // not with the field's default.
    lastState_ = g->GetGameState();
    stateToken_ = g->OnGameStateChanged.Subscribe(this, &GameSounds::OnGameStateChanged);
  } else {
    Log::Warning("GameSounds on '{}': no game controller; the states of play make no sound", GetObject().Path());
  }
  if (PlayerController* p = player_.Get()) {
    inShadow_ = p->GetInShadow();
    shadeToken_ = p->OnInShadowChanged.Subscribe(this, &GameSounds::OnInShadowChanged);
  }
  if (EquipmentController* e = outfit_.Get()) {
    equipToken_ = e->OnEquip.Subscribe(this, &GameSounds::OnEquip);
  }
  cueToken_ = SoundCues::Current().OnCue.Subscribe(this, &GameSounds::OnCue);
  StartMusic();
}

void GameSounds::OnDestroy() {
  Unsubscribe();
  pendingEquip_.Kill();
  pendingLose_.Kill();
}

// The sources may be destroyed before this object and the engine may no longer be current, so each
// is checked before its token goes back.
void GameSounds::Unsubscribe() {
  if (GameController* g = game_.Get()) g->OnGameStateChanged.Unsubscribe(stateToken_);
  if (PlayerController* p = player_.Get()) p->OnInShadowChanged.Unsubscribe(shadeToken_);
  if (EquipmentController* e = outfit_.Get()) {
    e->OnEquip.Unsubscribe(equipToken_);
  }
  if (Engine* engine = Engine::CurrentOrNull()) {
    if (engine->HasSystem<SoundCues>()) engine->System<SoundCues>().OnCue.Unsubscribe(cueToken_);
  }
}

// Held as an Object reference, so the cast restores the stream type; an empty reference gives
// null.
IAudioStream* GameSounds::MusicStream() const { return dynamic_cast<AudioStream*>(music_.Get()); }

void GameSounds::StartMusic() {
  if (!_music) return;
  IAudioGroupManager* groups = AudioGroupManager::Instance();
  if (!groups) {
    Log::Warning("GameSounds on '{}': no audio group registry; the music does not play", GetObject().Path());
    return;
  }
  // The music outlives a reloaded game scene: a loop already playing is kept, not doubled.
  if (IAudioStream* playing = groups->GetStream(std::string_view(kMusicId))) {
    music_ = dynamic_cast<AudioStream*>(playing);
    return;
  }
  AudioStreamPlayArgs args;
  args.group = groups->MusicGroup();
  // This id is how a later GameSounds finds the running loop through GetStream; without it a
  // reload would start a second one.
  args.id = kMusicId;
  args.loop = true;
  music_ = dynamic_cast<AudioStream*>(AudioStream::Play(_music, std::move(args)));
  // Reached only when this call started the loop; taking over a playing one is not announced.
  if (music_) OnSoundPlayed.Invoke(_music->Name());
}

void GameSounds::Play(const Asset<SoundClip>& clip) {
  // A clip left unset makes its moment silent and raises no OnSoundPlayed.
  if (!clip) return;
  AudioStream::Play(clip);
  OnSoundPlayed.Invoke(clip->Name());
}

void GameSounds::OnGameStateChanged(GameState state) {
  const GameState before = lastState_;
  lastState_ = state;
  if (state == before) return;  // every write is announced; a repeated state is no new moment
  switch (state) {
    case GameState::WaitingForInput:
      // A restart within either delay would otherwise let a sound of the last round play in the
      // new one.
      pendingEquip_.Kill();
      pendingLose_.Kill();
      // Taken afresh so that the next shade change is judged against where she stands now.
      inShadow_ = player_ ? player_->GetInShadow() : false;
      break;
    case GameState::Win:
      Play(_win);
      break;
    case GameState::Lose: {
      const PlayerController* p = player_.Get();
      // A burn ends play from Gameplay with her tan at the top; a podium loss comes from Finish.
      const bool burnt = before == GameState::Gameplay && p && p->GetTan() >= 1.0f;
      if (burnt) {
        Play(_burn);
        // The call may come due after this object is gone; the Ref then reads null and nothing
        // plays.
        Ref<GameSounds> self(this);
        pendingLose_ = DelayedCall(this, _loseAfterBurnDelay, [self] {
          if (GameSounds* s = self.Get()) s->Play(s->_lose);
        });
      } else {
        Play(_lose);
      }
      break;
    }
    default:
      break;
  }
}

void GameSounds::OnEquip(EquippablePointType, bool equipped) {
  Play(_pickup);
  if (!equipped) return;  // a second piece for a worn point is taken and simply goes
  // Only the latest piece gets an equip sound. At the default delay of 0.25, pieces taken at 0 and
  // 0.1 seconds give two pick-up sounds and one equip sound, at 0.35.
  pendingEquip_.Kill();
  Ref<GameSounds> self(this);
  pendingEquip_ = DelayedCall(this, _equipDelay, [self] {
    if (GameSounds* s = self.Get()) s->Play(s->_equip);
  });
}

void GameSounds::OnInShadowChanged(bool inShadow) {
  if (inShadow == inShadow_) return;
  // Stored before the check on the game state, so a change outside play is silent but still
  // remembered, and the next one in play is compared with the right value.
  inShadow_ = inShadow;
  const GameController* g = game_.Get();
  // Walking in and out of shade is a moment of play; a reset that clears the flag is not.
  if (!g || g->GetGameState() != GameState::Gameplay) return;
  Play(inShadow ? _shadeIn : _shadeOut);
}

// Cues are not filtered: a repeated cue sounds again, whatever the game state.
void GameSounds::OnCue(SoundCue cue) {
  switch (cue) {
    case SoundCue::Strike: Play(_strike); break;
    case SoundCue::Splat: Play(_splat); break;
    case SoundCue::Sunscreen: Play(_sunscreen); break;
    case SoundCue::Drink: Play(_drink); break;
  }
}

}  // namespace sk
