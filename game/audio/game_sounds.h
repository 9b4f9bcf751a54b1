// What the beach sounds like: one behaviour in the game scene turns the events of play into sounds — a
// pick-up and, as the piece lands on her, its equip; strikes and splats; sunscreen and drinks; stepping into
// and out of the shade; the burn; the win fanfare and the lose figure — and keeps the music loop playing in
// the "Music" group for the whole run. Effects play through pooled streams in the "Default" group, so the
// pause of the game and the player's volumes reach them as they reach every other sound.
#pragma once

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/tween/tween.h"
#include "game/audio/sound_cues.h"
#include "game/beach/equippable_point_type.h"
#include "game/flow/game_state.h"

#include <string>

namespace sk {

class EquipmentController;
class GameController;
class IAudioStream;
class PlayerController;

class GameSounds final : public Behaviour {
  SK_COMPONENT(GameSounds)
 public:
  void OnStart() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

  void OnGameStateChanged(GameState state);
  // The music stream while it plays; null otherwise.
  IAudioStream* MusicStream() const;

  // Each sound as it starts, by its clip's name.
  Event<const std::string&> OnSoundPlayed;

 private:
  void Play(const Asset<SoundClip>& clip);
  void OnEquip(EquippablePointType point, bool equipped);
  void OnInShadowChanged(bool inShadow);
  void OnCue(SoundCue cue);
  void StartMusic();
  void Unsubscribe();

  Asset<SoundClip> _pickup;
  Asset<SoundClip> _equip;
  Asset<SoundClip> _strike;
  Asset<SoundClip> _splat;
  Asset<SoundClip> _sunscreen;
  Asset<SoundClip> _drink;
  Asset<SoundClip> _shadeIn;
  Asset<SoundClip> _shadeOut;
  Asset<SoundClip> _burn;
  Asset<SoundClip> _win;
  Asset<SoundClip> _lose;
  Asset<SoundClip> _music;
  // The piece flies to her body before it is worn; the equip sound waits for it to land.
  float _equipDelay = 0.25f;
  // After a burn the lose figure waits for the sizzle to take hold.
  float _loseAfterBurnDelay = 0.5f;

  Ref<GameController> game_;
  Ref<PlayerController> player_;
  Ref<EquipmentController> outfit_;
  EventToken stateToken_, equipToken_, shadeToken_, cueToken_;
  bool inShadow_ = false;
  GameState lastState_ = GameState::WaitingForInput;
  Tween pendingEquip_;
  Tween pendingLose_;
  Ref<Object> music_;
};

}  // namespace sk
