// What the built-in player sees of the game scene: the contestant (where she is, her tan, the points she
// wears) and every beach object that can still act on her, by its contact volume, plus the movement's
// steering settings. Objects whose contact volume is switched off (taken, spent, struck) are left out.
#pragma once

#include "app/autoplay/drag_driver.h"
#include "app/autoplay/steering.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk {

class Collider;
class Component;
class Engine;

// Reads the beach for one player, frame after frame, keeping what does not change between frames: the beach
// objects by kind in scene order with their contact volumes, and her points. They are gathered again whenever
// a collider joins the physics world or turns into or out of a trigger (as when a level is built or an object
// is switched on), or she is another object. A volume that leaves (taken, spent, struck, removed) is simply not
// read any more, unless its object has another volume that could take its place, when that also gathers
// again. Each frame the physics world is asked only for the contact volumes in the depths a steering choice
// looks at, so a frame costs what lies near her, not the length of the beach.
class BeachReader {
 public:
  // What a choice with `tuning` weighs: the things whose volumes reach into the depths it looks at, and every
  // gull (its flight is its lane, whatever its volume's depth now), in the order Read gives them. Things
  // farther off change no choice, only the indices. False when the scene has no contestant to steer.
  bool ReadNear(Engine& engine, SteerView& view, const SteerTuning& tuning = {});
  // Every thing on the beach, by kind (pieces, shade, sunscreen, drinks, crabs, gulls), each kind in scene
  // order. False without a contestant.
  bool Read(Engine& engine, SteerView& view);

 private:
  struct Kept {
    BeachThingKind kind;
    ObjectHandle component;
    ObjectHandle contact;
    uint32_t next = 0;  // the next kept object with the same contact volume, + 1; 0 for none
  };
  bool Begin(Engine& engine, SteerView& view);
  void Gather(Engine& engine, PhysicsWorld& world);
  void Take(uint32_t index, const Aabb& box, SteerView& view) const;
  void TakeFound(const std::vector<PhysicsWorld::ColliderBounds>& found);

  std::vector<Kept> kept_;   // every kind but gulls, in the order of a whole read
  std::vector<Kept> gulls_;
  // First kept object + 1, by contact volume. A volume in the world joined it before the last gathering, so
  // the address names the volume it named then.
  std::unordered_map<const Collider*, uint32_t> byContact_;
  std::vector<ObjectHandle> points_;  // her points, inactive ones too
  ObjectHandle her_;
  const PhysicsWorld* world_ = nullptr;
  uint64_t joins_ = 0, membership_ = 0;  // the world's stamps at the last gathering
  bool replaceable_ = false;  // some kept object has a second enabled volume that could become its contact
  std::vector<PhysicsWorld::ColliderBounds> found_;
  std::vector<std::pair<uint32_t, Aabb>> picked_;
};

// Every thing on the beach, as BeachReader::Read; false when the scene has no contestant to steer.
bool ReadBeachView(Engine& engine, SteerView& view);
// The movement's sensitivity and smoothing, for the drag; false without a contestant.
bool ReadDragTuning(Engine& engine, DragTuning& tuning);

// A reflected number field of a component, read by name; empty when there is none.
std::optional<float> ReflectedNumber(Component& component, std::string_view field);

}  // namespace sk
