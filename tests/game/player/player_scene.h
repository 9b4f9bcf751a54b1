// The player fixture (tests/fixtures/game/player_scene.json) loaded into the game test set-up: the contestant
// on flat sand with her movement controller, tan model, model child, fire object, the camera rig and the tan
// meter. The camera rig comes after the player in the file, so it misses her first start-of-run teleport.
#pragma once

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "game/player/camera_follower.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"
#include "tests/game/flow/game_test_scene.h"
#include "ui/tan_bar.h"

namespace sk::game_test {

class PlayerSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Load("player_scene.json");
    player = Find("Player");
    character = player->GetComponent<CustomCharacterController>();
    tan = player->GetComponent<PlayerController>();
    model = &Find("Player/Model")->GetTransform();
    modelAnimator = Find("Player/Model")->GetComponent<Animator>();
    rig = Find("CameraRig");
    follower = rig->GetComponent<CameraFollower>();
    rigAnimator = rig->GetComponent<Animator>();
    Step();  // every OnStart
  }
  // Drags the primary pointer by dx pixels during the next frame (down first if it is not down yet).
  void DragFrame(float dx) {
    InputState& in = engine->GetInput();
    if (!pointerDown_) {
      in.PointerDown(0, pointer_);
      Step();
      pointerDown_ = true;
    }
    pointer_.x += dx;
    in.PointerMove(0, pointer_);
    Step();
  }
  void Release() {
    engine->GetInput().PointerUp(0);
    pointerDown_ = false;
  }

  SceneObject* player = nullptr;
  CustomCharacterController* character = nullptr;
  PlayerController* tan = nullptr;
  Transform* model = nullptr;
  Animator* modelAnimator = nullptr;
  SceneObject* rig = nullptr;
  CameraFollower* follower = nullptr;
  Animator* rigAnimator = nullptr;

 private:
  glm::vec2 pointer_{270.f, 480.f};
  bool pointerDown_ = false;
};

}  // namespace sk::game_test
