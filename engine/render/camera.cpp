/*
 * Keeps the engine's list of enabled cameras and turns a camera's pose and lens settings into
 * matrices and screen positions. OnEnable and OnDisable maintain the list, from which Main picks.
 * The projection reads the lens through the Used functions, which replace unusable values at each
 * read and leave the stored fields alone. World points pass through the view matrix, the
 * projection and the divide by w.
 */
#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <vector>

namespace sk {
namespace {

// The engine's enabled cameras in the order they were enabled.
struct CameraList final : EngineSystem {
  explicit CameraList(Engine&) {}
  // Bare pointers, not owned: a camera must leave through OnDisable before it is destroyed, or
  // Main would follow a dangling pointer.
  std::vector<Camera*> cameras;
};

}  // namespace

Camera* Camera::Main() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? Main(*engine) : nullptr;
}

Camera* Camera::Main(Engine& engine) {
  if (!engine.HasSystem<CameraList>()) return nullptr;
  for (Camera* c : engine.System<CameraList>().cameras)
    if (c->GetObject().ActiveInHierarchy()) return c;
  return nullptr;
}

void Camera::OnEnable() {
  auto& list = Engine::Current().System<CameraList>().cameras;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine || !engine->HasSystem<CameraList>()) return;
  auto& list = engine->System<CameraList>().cameras;
  // The others keep their order; a camera enabled again joins at the end, so it can lose its place
  // as main.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Camera::SetClipPlanes(float nearClip, float farClip) {
  nearClip_ = nearClip;
  farClip_ = farClip;
}

float Camera::UsedNear() const { return std::isfinite(nearClip_) && nearClip_ > 0.001f ? nearClip_ : 0.001f; }

float Camera::UsedFar() const {
  const float n = UsedNear();
  // Far must exceed near by more than 0.1 percent, or the depth range all but collapses. Near 0.3
  // with far 0.2 falls back to 0.3 * 1000 = 300.
  return std::isfinite(farClip_) && farClip_ > n * 1.001f ? farClip_ : n * 1000.0f;
}

float Camera::UsedFieldOfView() const {
  return std::isfinite(fieldOfView_) ? std::clamp(fieldOfView_, 1.0f, 179.0f) : 60.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // The camera looks along its +z; GL's view space looks along -z, so z is flipped after the inverse pose.
  const Mat4 inversePose = glm::toMat4(glm::inverse(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * inversePose;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  if (!std::isfinite(aspect) || aspect <= 0) aspect = 1.0f;
  // GL clip space runs -1..1 in depth; said outright so no project-wide GLM default can change it.
  return glm::perspectiveNO(glm::radians(UsedFieldOfView()), aspect, UsedNear(), UsedFar());
}

Vec3 Camera::WorldToViewportPoint(Vec3 world, float aspect) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const float depth = -view.z;
  const glm::vec4 clip = ProjectionMatrix(aspect) * view;
  // Here w equals the depth, so a point in the camera's own plane would divide by zero and gets
  // the screen centre instead. Behind the camera w is negative, which mirrors x and y: check the
  // sign of z before using them.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, depth};
  const Vec3 ndc = Vec3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const Vec3 v = WorldToViewportPoint(world, aspect);
  return {v.x * screenSize.x, v.y * screenSize.y, v.z};
}

void Camera::Reflect(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView_);
  v.Field("nearClip", nearClip_);
  v.Field("farClip", farClip_);
  v.Field("clearColor", clearColor_);
}

SK_REGISTER_COMPONENT(Camera)

}  // namespace sk
