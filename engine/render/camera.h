// A perspective camera: it looks along its object's +z with +y up, sees `fieldOfView` degrees from the
// bottom of the screen to the top, between the near and far clipping planes, and clears the frame to its
// clear colour. The main camera is the first enabled camera on an active object, in the order they were
// enabled; the renderer draws the world through it and the interface helpers project points with it.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <optional>

namespace sk {

class Engine;

class Camera final : public Behaviour {
  SK_COMPONENT(Camera)
 public:
  // Null when no enabled camera is on an active object.
  static Camera* Main();
  static Camera* Main(Engine& engine);

  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClip() const { return nearClip_; }
  float FarClip() const { return farClip_; }
  void SetClipPlanes(float nearClip, float farClip);
  Color ClearColor() const { return clearColor_; }
  void SetClearColor(Color c) { clearColor_ = c; }

  // The clipping planes and field of view as used: near > 0, far > near, fov within (1, 179) degrees, so a
  // data slip draws a picture instead of a matrix full of infinities.
  float UsedNear() const;
  float UsedFar() const;
  float UsedFieldOfView() const;

  // World to view space (GL's convention: the camera at the origin looking down -z).
  Mat4 ViewMatrix() const;
  // View to clip space for a screen of this aspect (width / height).
  Mat4 ProjectionMatrix(float aspect) const;
  // x and y in 0..1 from the bottom-left of the screen, z the distance in front of the camera along its view
  // direction (negative behind it).
  Vec3 WorldToViewportPoint(Vec3 world, float aspect) const;
  // As above in pixels of a screen of this size, origin bottom-left.
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.0f;
  float nearClip_ = 0.3f;
  float farClip_ = 400.0f;
  Color clearColor_{0.847f, 0.945f, 0.980f, 1.0f};  // the sky at the horizon
};

}  // namespace sk
