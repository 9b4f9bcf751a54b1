// Draws a frame of the engine's loaded scenes through the main camera into the current GL context:
// the backdrop (sky, then the sand and sea surfaces), opaque objects, soft round shadows, transparent objects,
// particles, then the interface. Visible objects (active, a MeshShape and a drawn Renderer) are culled against
// the camera's view and left out when under a pixel and a half across, sorted by pass, shader, material and
// mesh, and every run sharing material and mesh is one instanced draw. A material's properties reach its
// shader as uniforms of the same names ("_Color", "_TanAmount", "_MainTex" ...); the material's shader name
// picks the fragment shader under assets/shaders/.
#pragma once

#include "engine/core/math.h"
#include "engine/render/ui_renderer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sk {

class Engine;
class Material;
class MeshData;
class GlProgram;
class GlTexture;
class Texture;
class Camera;

struct RenderStats {
  int drawCalls = 0;  // the world's and the interface's
  int interfaceDrawCalls = 0;
  int objectsSeen = 0;    // active objects with a shape and a drawn renderer
  int objectsDrawn = 0;   // of those, inside the view
  int shadows = 0;
  int particles = 0;
  std::int64_t triangles = 0;
  // Time on the CPU in our own code: walking the scenes, culling, sorting and issuing the draws (not the
  // driver's work behind the calls).
  double walkMs = 0;
  double submitMs = 0;
};

// The light and air of the beach; the defaults are midday.
struct SceneLighting {
  Vec3 sunDirection = glm::normalize(Vec3(0.45f, 0.85f, -0.35f));  // towards the sun: high, right, behind her
  Vec3 sunColor{0.30f, 0.28f, 0.24f};
  Vec3 skyLight{0.80f, 0.82f, 0.86f};
  Vec3 groundLight{0.74f, 0.68f, 0.60f};
  Vec3 skyZenith{0.431f, 0.776f, 0.941f};   // #6EC6F0
  Vec3 skyHorizon{0.847f, 0.945f, 0.980f};  // #D8F1FA
  float fogStart = 60.0f;
  float fogEnd = 260.0f;
  float groundY = 0.0f;  // where shadows lie
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders under <assetsRoot>/shaders with the context current; false with one error line
  // naming the file that failed (LastError() holds it too).
  bool Init(const std::filesystem::path& assetsRoot);
  const std::string& LastError() const { return error_; }
  // Draws into the context current now, a drawable of widthPx x heightPx.
  void Draw(Engine& engine, int widthPx, int heightPx);
  const RenderStats& Stats() const { return stats_; }
  // GPU copies held for meshes and textures, live or not yet pruned.
  std::size_t GpuMeshCount() const { return meshes_.size(); }
  SceneLighting& Lighting() { return lighting_; }
  // The interface pass drawn last; its own Init failing leaves the world drawn without it.
  const UiRenderer& Interface() const { return ui_; }

 private:
  struct GpuMesh;
  struct Item;
  struct Run;

  GlProgram* ProgramFor(const std::string& shader);
  GpuMesh* MeshFor(const std::shared_ptr<const MeshData>& mesh);
  GlTexture* TextureFor(const std::shared_ptr<Texture>& texture);
  void Collect(Engine& engine, const Camera& camera, const Mat4& viewProjection);
  void DrawBackdropSky(const Camera& camera, float aspect);
  void DrawItems(std::vector<Item>& items, bool sortBackToFront, const Mat4& viewProjection);
  void DrawShadows(const Mat4& viewProjection);
  void DrawParticles(const std::vector<glm::vec4>& data, const Mat4& viewProjection, Vec3 right, Vec3 up);
  void SetFrameUniforms(GlProgram& program, const Mat4& viewProjection);
  void DrawInterface(Engine& engine, int widthPx, int heightPx);
  void PruneGpuCopies();
  static constexpr std::uint64_t kPruneEveryFrames = 300;
  void ApplyMaterial(GlProgram& program, const Material& material);

  std::filesystem::path shaderDir_;
  std::string error_;
  std::string lightingSource_;
  std::string meshVertexSource_;
  std::vector<std::unique_ptr<GlProgram>> programs_;
  // By material shader name; a name without a shader file maps to Standard's program.
  std::unordered_map<std::string, GlProgram*> byShader_;
  std::unique_ptr<GlProgram> sky_, shadow_, particle_;
  std::unordered_map<const MeshData*, std::unique_ptr<GpuMesh>> meshes_;
  struct TextureSlot {
    std::weak_ptr<Texture> source;
    std::unique_ptr<GlTexture> gpu;
  };
  std::unordered_map<const Texture*, TextureSlot> textures_;
  std::unique_ptr<GlTexture> white_;
  unsigned emptyVao_ = 0;
  unsigned instanceBuffer_ = 0;
  unsigned shadowVao_ = 0, shadowBuffer_ = 0;
  unsigned particleVao_ = 0, particleBuffer_ = 0;

  std::vector<Item> backdrop_, opaque_, transparent_;
  std::vector<glm::vec4> shadowData_;
  std::vector<glm::vec4> particleData_, flatParticleData_;
  std::vector<Mat4> instanceData_;
  Vec3 cameraPosition_{0.0f};
  float minRadiusPerDepth_ = 0;  // an object's bounding radius over its depth below this is under a pixel
  float time_ = 0;
  SceneLighting lighting_;
  RenderStats stats_;
  std::uint64_t framesDrawn_ = 0;
  UiRenderer ui_;
  bool uiReady_ = false;
  bool ready_ = false;
};

}  // namespace sk
