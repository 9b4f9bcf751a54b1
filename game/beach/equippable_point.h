// One body point of the contestant: empty, wearing a good piece, or wearing a destroyed one, each with its
// own look, texture swap and effects. Equip accepts a piece unless one is worn; TakeImpact destroys only a
// worn piece. Every WaitingForInput empties the point and clears its effects (textures keep the last swap).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/beach/equippable_point_type.h"
#include "game/beach/replace_texture_info.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class EquippableItem;
class ParticleEffect;
class SceneObject;

class EquippablePoint final : public Behaviour {
  SK_COMPONENT(EquippablePoint)

 public:
  EquippablePointType PointType() const { return _pointType; }
  EquippablePointState PointState() const { return _pointState; }

  // The item is not consulted: the point shows its own prepared looks whatever filled it.
  bool Equip(EquippableItem* equippableItem);
  bool TakeImpact();

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void ReportMissingReferences() const;

  EquippablePointType _pointType = EquippablePointType::Head;
  EquippablePointState _pointState = EquippablePointState::Empty;
  Ref<ParticleEffect> _impactPs;
  Ref<ParticleEffect> _equipPs;
  Ref<ParticleEffect> _destroyedPs;
  Ref<ParticleEffect> _destroyedPs1;  // optional
  Ref<SceneObject> _emptyGo;          // optional
  Ref<SceneObject> _goodGo;
  Ref<SceneObject> _destroyedGo;
  // Optional second parts of a look worn in two places (a flip-flop on each foot).
  Ref<SceneObject> _goodGo1;
  Ref<SceneObject> _destroyedGo1;
  ReplaceTextureInfo _goodTexture;
  ReplaceTextureInfo _badTexture;
  GameStateSubscription gameState_;
};

}  // namespace sk
