/*
 * Draw sorts a frame's objects into work lists and plays them back in a fixed order. Collect walks
 * the scene tree once, fetches programs and GPU copies on demand, and fills the lists that the
 * passes then upload and draw. Programs are cached by shader name, meshes and textures by address,
 * and copies whose source has been freed are pruned now and then. Init must succeed before Draw
 * does anything, and Draw must set the camera's values before Collect reads them. The destructor
 * makes GL calls too, so the context has to be current there as well.
 */
#include "engine/render/scene_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/fx/material.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/renderer.h"
#include "engine/fx/texture.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_texture.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_shape.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool ReadText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The shared lighting code goes in right after the #version line, which must stay first.
std::string WithPrelude(const std::string& source, const std::string& prelude) {
  const auto eol = source.find('\n');
  if (eol == std::string::npos) return source + "\n" + prelude;
  // After the added code the count restarts at 2, so a compiler message about the shader points at
  // the line it has in its own file.
  return source.substr(0, eol + 1) + prelude + "\n#line 2\n" + source.substr(eol + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Planes of the view volume (normal inward, distance), from the combined matrix.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // Transposing makes each t[i] a row of the matrix. A point is in view when -w <= x <= w, and
    // the same for y and z, so each plane is the last row plus or minus one of the others.
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Dividing by the normal's length turns the dot product into a distance in world units, which
    // SphereVisible compares with a radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  bool SphereVisible(Vec3 centre, float radius) const {
    for (const auto& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

Mat4 LocalMatrix(const Transform& t) {
  Mat4 m = glm::mat4_cast(t.LocalRotation());
  const Vec3 s = t.LocalScale();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.LocalPosition(), 1.0f);
  return m;
}

// Takes the longest of the three axes: a radius of 2 under scales 1, 3 and 2 becomes 6. Comparing
// squares leaves one root to take.
float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

bool IsBackdropShader(const std::string& shader) { return shader == "Sand" || shader == "Sea"; }

}  // namespace

// GL objects for one mesh. The weak pointer does not keep the mesh alive; it tells MeshFor whether
// the copy still belongs to the mesh asked for, and PruneGpuCopies whether it can go.
struct SceneRenderer::GpuMesh {
  std::weak_ptr<const MeshData> source;
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
  MeshBounds bounds;
  float boundingRadius = 0;
  ~GpuMesh() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vertices) glDeleteBuffers(1, &vertices);
    if (indices) glDeleteBuffers(1, &indices);
  }
};

struct SceneRenderer::Item {
  GlProgram* program;
  const Material* material;
  GpuMesh* mesh;
  Mat4 model;
  float depth;
};

SceneRenderer::SceneRenderer() = default;

// Init has no way to fail once it starts making these objects, so without ready_ there are none to
// delete.
SceneRenderer::~SceneRenderer() {
  if (!ready_) return;
  meshes_.clear();
  textures_.clear();
  GLuint buffers[] = {instanceBuffer_, shadowBuffer_, particleBuffer_};
  glDeleteBuffers(3, buffers);
  GLuint vaos[] = {emptyVao_, shadowVao_, particleVao_};
  glDeleteVertexArrays(3, vaos);
}

bool SceneRenderer::Init(const std::filesystem::path& assetsRoot) {
  shaderDir_ = assetsRoot / "shaders";
  error_.clear();
  auto fail = [&](std::string message) {
    error_ = std::move(message);
    Log::Error("renderer: {}", error_);
    return false;
  };
  // Both shared sources are read before the material programs, because ProgramFor builds on them.
  if (!ReadText(shaderDir_ / "lighting.glsl", lightingSource_))
    return fail((shaderDir_ / "lighting.glsl").string() + ": cannot read the shader file");
  if (!ReadText(shaderDir_ / "mesh.vert", meshVertexSource_))
    return fail((shaderDir_ / "mesh.vert").string() + ": cannot read the shader file");
  std::string error;
  if (!(sky_ = GlProgram::Load(shaderDir_, "sky", error))) return fail(error);
  if (!(shadow_ = GlProgram::Load(shaderDir_, "shadow", error))) return fail(error);
  if (!(particle_ = GlProgram::Load(shaderDir_, "particle", error))) return fail(error);
  // The game's material shaders are compiled now, so a broken file is said at start, not at first sight.
  for (const char* shader : {"Standard", "Skin", "Unlit", "Sand", "Sea", "Glow"})
    if (!ProgramFor(shader)) return false;

  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = GlTexture::FromPixels(1, 1, white);
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceBuffer_);

  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowBuffer_);
  // The vertex array remembers which buffer the attribute reads, so DrawShadows need only refill
  // that buffer. The divisor of 1 hands out one vec4 per instance: x, z, footprint and strength,
  // as Collect packs them.
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
  glVertexAttribDivisor(0, 1);

  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glEnableVertexAttribArray(0);
  // Particles take two vec4s each: position with size, then colour. The stride is therefore 32
  // bytes, and the colour starts at byte 16.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4), nullptr);
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                        reinterpret_cast<const void*>(sizeof(glm::vec4)));
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  // Without its font or shader the interface is left out, said once by the pass itself; the world still shows.
  uiReady_ = ui_.Init(assetsRoot);
  ready_ = true;
  return true;
}

// Looks in the cache first, then builds the program from files and keeps it. Failures are kept
// too, as null or as Standard's program, so a bad shader is read and logged once and not for each
// object in each frame. The returned pointer is owned by programs_.
GlProgram* SceneRenderer::ProgramFor(const std::string& shader) {
  if (auto it = byShader_.find(shader); it != byShader_.end()) return it->second;
  const std::filesystem::path file = shaderDir_ / (Lower(shader) + ".frag");
  std::string fragment;
  if (!ReadText(file, fragment)) {
    // A material naming a shader that does not exist is drawn as Standard, said once.
    if (shader != Material::kDefaultShader) {
      Log::Warning("renderer: no shader '{}' ({} is missing); drawn as {}", shader, file.string(),
                   Material::kDefaultShader);
      GlProgram* standard = ProgramFor(Material::kDefaultShader);
      byShader_[shader] = standard;
      return standard;
    }
    error_ = file.string() + ": cannot read the shader file";
    Log::Error("renderer: {}", error_);
    byShader_[shader] = nullptr;
    return nullptr;
  }
  // A shader may bring its own vertex stage (the sand lights its flat plane per vertex); else the shared one.
  std::filesystem::path vertexFile = shaderDir_ / (Lower(shader) + ".vert");
  std::string vertex;
  if (!ReadText(vertexFile, vertex)) {
    vertexFile = shaderDir_ / "mesh.vert";
    vertex = meshVertexSource_;
  } else {
    vertex = WithPrelude(vertex, lightingSource_);
  }
  std::string error;
  auto program = GlProgram::FromSource(vertex, WithPrelude(fragment, lightingSource_), vertexFile.string(),
                                       file.string(), error);
  if (!program) {
    // Said once; objects of this shader are not drawn.
    error_ = error;
    Log::Error("renderer: {}", error_);
    byShader_[shader] = nullptr;
    return nullptr;
  }
  // A sampler's unit is kept by the program, so setting it once is enough. ApplyMaterial keeps
  // unit 0 for the main texture.
  program->Use();
  program->Set("_MainTex", 0);
  GlProgram* raw = program.get();
  programs_.push_back(std::move(program));
  byShader_[shader] = raw;
  return raw;
}

SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<const MeshData>& mesh) {
  auto& slot = meshes_[mesh.get()];
  // The address may be a new mesh where a freed one lived: the weak pointer tells them apart.
  if (slot && slot->source.lock() == mesh) return slot.get();
  slot = std::make_unique<GpuMesh>();
  GpuMesh& g = *slot;
  g.source = mesh;
  g.indexCount = static_cast<GLsizei>(mesh->indices.size());
  g.bounds = mesh->Bounds();
  // The sphere is centred on the bounds' centre, with the extents' length as radius: extents of 2,
  // 3 and 6 give 7.
  g.boundingRadius = glm::length(g.bounds.Extents());
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vertices);
  glGenBuffers(1, &g.indices);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  // Attributes 3 to 6 are the columns of the model matrix, one matrix per instance. Their pointers
  // are left out here, because the offset depends on the run; DrawItems sets them before each
  // draw.
  for (int column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribDivisor(3 + column, 1);
  }
  // The index buffer binding is stored in the bound vertex array, so this has to come before the
  // vertex array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return &g;
}

// Only copies whose source is gone are dropped; a live mesh out of view keeps its own. Draw calls
// this before Collect, so the lists built for the frame never point at a dropped copy.
void SceneRenderer::PruneGpuCopies() {
  std::erase_if(meshes_, [](const auto& entry) { return !entry.second || entry.second->source.expired(); });
  std::erase_if(textures_, [](const auto& entry) { return entry.second.source.expired(); });
}

GlTexture* SceneRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
  auto& slot = textures_[texture.get()];
  // As with meshes, a freed texture's address may come back as another texture.
  if (!slot.gpu || slot.source.lock() != texture) {
    slot.source = texture;
    slot.gpu = GlTexture::FromTexture(*texture, {.linear = true, .repeat = true});
  } else {
    slot.gpu->Sync(*texture);
  }
  return slot.gpu.get();
}

// Fills the frame's lists. Draw must have set cameraPosition_ and minRadiusPerDepth_ first, as the
// depth and size tests read them.
void SceneRenderer::Collect(Engine& engine, const Camera& camera, const Mat4& viewProjection) {
  backdrop_.clear();
  opaque_.clear();
  transparent_.clear();
  shadowData_.clear();
  particleData_.clear();
  flatParticleData_.clear();
  const Frustum frustum(viewProjection);
  const Vec3 eye = cameraPosition_;
  const Vec3 forward = camera.GetTransform().Forward();
  const TypeInfo* shapeType = &TypeOf<MeshShape>();
  const TypeInfo* rendererType = &TypeOf<Renderer>();
  const TypeInfo* particleType = &TypeOf<ParticleEffect>();

  // Depth-first with the parent's matrix handed down: one multiply per object instead of a walk up the
  // parents for each.
  struct Frame {
    const SceneObject* object;
    Mat4 parent;
  };
  std::vector<Frame> stack;
  // The stack hands back the last entry first, so a scene's roots, and children below, are pushed
  // in reverse: A, B, C go on as C, B, A and are visited in their own order.
  for (Scene* scene : engine.LoadedScenes())
    for (auto it = scene->Roots().rbegin(); it != scene->Roots().rend(); ++it) stack.push_back({it->get(), Mat4(1.0f)});
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const SceneObject& o = *f.object;
    // Skipping an object skips its whole subtree, because children are pushed only at the end of
    // the loop. That is why its own active flag is enough, with no look at the parents.
    if (!o.ActiveSelf() || o.IsBeingRemoved()) continue;
    const Mat4 world = f.parent * LocalMatrix(o.GetTransform());
    const MeshShape* shape = nullptr;
    const Renderer* renderer = nullptr;
    const ParticleEffect* effect = nullptr;
    for (const auto& c : o.Components()) {
      if (!c->IsAlive()) continue;
      // Types are compared by address, which is what makes the casts valid. With several live
      // components of one type, the last one is used.
      const TypeInfo* type = &c->Type();
      if (type == shapeType) shape = static_cast<const MeshShape*>(c.get());
      else if (type == rendererType) renderer = static_cast<const Renderer*>(c.get());
      else if (type == particleType) effect = static_cast<const ParticleEffect*>(c.get());
    }
    if (shape && renderer && renderer->IsVisible() && renderer->GetMaterial()) {
      ++stats_.objectsSeen;
      const auto& data = shape->Mesh();
      if (!data->indices.empty()) {
        GpuMesh* mesh = MeshFor(data);
        const Mat4 model = world * shape->LocalMatrix();
        const Vec3 centre = Vec3(model * glm::vec4(mesh->bounds.Center(), 1.0f));
        const float radius = mesh->boundingRadius * MaxScale(model);
        if (shape->CastsShadow()) {
          const Vec3 e = mesh->bounds.Extents();
          const float footprint = std::max(e.x, e.z) * MaxScale(model) * 1.15f;
          // Height is taken from half a radius under the centre. With the ground at 0, a centre at
          // 3 and a radius of 2, it is 2 and the strength is 1 - 2/5 = 0.6. The strength stays at
          // 1 from height 0 down and at 0.25 from 3.75 up.
          const float height = centre.y - radius * 0.5f - lighting_.groundY;
          const float strength = 1.0f * std::clamp(1.0f - height / 5.0f, 0.25f, 1.0f);
          // The shadow is tested apart from its object, which may be outside the view while the
          // shadow on the ground is inside.
          if (frustum.SphereVisible({centre.x, lighting_.groundY, centre.z}, footprint * 1.5f))
            shadowData_.push_back({centre.x, centre.z, std::max(footprint, 0.1f), strength});
        }
        const float depth = glm::dot(centre - eye, forward);
        // Smaller than about a pixel and a half across where it stands: nothing a player could see, so
        // the far shells, coconuts and stripes of a long beach cost no draw.
        const bool tooSmall = radius < depth * minRadiusPerDepth_;
        if (!tooSmall && frustum.SphereVisible(centre, radius)) {
          ++stats_.objectsDrawn;
          const Material& material = *renderer->GetMaterial();
          Item item{ProgramFor(material.Shader()), &material, mesh, model, depth};
          // The backdrop test comes first, so a Sand or Sea material is drawn there even with an
          // alpha below 1. A null program, from a shader that failed to build, leaves the object
          // out.
          if (item.program) {
            if (IsBackdropShader(material.Shader())) backdrop_.push_back(item);
            else if (material.GetColor().a < 0.999f) transparent_.push_back(item);
            else opaque_.push_back(item);
          }
        }
      }
    }
    if (effect && effect->IsActiveAndEnabled() && effect->ParticleCount() > 0) {
      const Mat4 toWorld = effect->SimulationToWorld();
      // Only a local simulation scales its particles' sizes with the object; positions go through
      // the matrix either way.
      const float scale = effect->Settings().simulationSpace == ParticleSpace::Local ? MaxScale(toWorld) : 1.0f;
      std::vector<glm::vec4>& out = effect->Settings().flat ? flatParticleData_ : particleData_;
      for (const Particle& p : effect->Particles()) {
        const Vec3 at = Vec3(toWorld * glm::vec4(p.position, 1.0f));
        const float size = p.size * scale;
        if (!frustum.SphereVisible(at, size)) continue;
        out.push_back({at, size});
        out.push_back({p.color.r, p.color.g, p.color.b, p.color.a});
      }
    }
    for (auto it = o.Children().rbegin(); it != o.Children().rend(); ++it) stack.push_back({it->get(), world});
  }
}

void SceneRenderer::SetFrameUniforms(GlProgram& program, const Mat4& viewProjection) {
  program.Set("uViewProjection", viewProjection);
  program.Set("uSunDirection", lighting_.sunDirection);
  program.Set("uSunColor", lighting_.sunColor);
  program.Set("uSkyLight", lighting_.skyLight);
  program.Set("uGroundLight", lighting_.groundLight);
  program.Set("uCameraPosition", cameraPosition_);
  program.Set("uFogColor", lighting_.skyHorizon);
  program.Set("uFogRange", glm::vec2(lighting_.fogStart, lighting_.fogEnd));
  program.Set("uTime", time_);
}

void SceneRenderer::ApplyMaterial(GlProgram& program, const Material& material) {
  int unit = 1;
  bool mainTexture = false;
  for (const MaterialProperty& p : material.Properties()) {
    const GLint location = program.Uniform(p.name);
    if (location < 0) continue;
    switch (p.kind) {
      case MaterialPropertyKind::Float: glUniform1f(location, p.number); break;
      case MaterialPropertyKind::Color: glUniform4f(location, p.color.r, p.color.g, p.color.b, p.color.a); break;
      case MaterialPropertyKind::Texture: {
        if (!p.texture) break;
        const bool isMain = p.name == Material::kMainTexture;
        // The main texture gets unit 0 wherever it stands in the list; the others take 1, 2 and so
        // on in list order.
        const int at = isMain ? 0 : unit++;
        TextureFor(p.texture)->Bind(at);
        glUniform1i(location, at);
        mainTexture = mainTexture || isMain;
        break;
      }
    }
  }
  // Unit 0 would otherwise still hold the texture of the material before.
  if (!mainTexture) white_->Bind(0);
}

// Draws a list with one instanced call per run of neighbours that share material and mesh. Sorting
// comes first, then the matrices are uploaded in that same order, so item i has matrix i in the
// buffer.
void SceneRenderer::DrawItems(std::vector<Item>& items, bool sortBackToFront, const Mat4& viewProjection) {
  if (items.empty()) return;
  if (sortBackToFront) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  } else {
    // The order of the addresses means nothing; comparing them just puts equal programs, materials
    // and meshes side by side.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.program != b.program) return a.program < b.program;
      if (a.material != b.material) return a.material < b.material;
      return a.mesh < b.mesh;
    });
  }
  instanceData_.clear();
  instanceData_.reserve(items.size());
  for (const Item& item : items) instanceData_.push_back(item.model);
  // This binding has to last through the loop, since each glVertexAttribPointer call ties its
  // attribute to the buffer bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(Mat4)), instanceData_.data(),
               GL_STREAM_DRAW);
  const GlProgram* program = nullptr;
  const Material* material = nullptr;
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first + 1;
    // The program needs no test of its own, because a material names one shader and so has one
    // program.
    while (end < items.size() && items[end].material == items[first].material && items[end].mesh == items[first].mesh)
      ++end;
    const Item& item = items[first];
    if (item.program != program) {
      program = item.program;
      program->Use();
      SetFrameUniforms(*item.program, viewProjection);
      material = nullptr;
    }
    if (item.material != material) {
      material = item.material;
      ApplyMaterial(*item.program, *material);
    }
    glBindVertexArray(item.mesh->vao);
    // Pointing the columns at the run's first matrix makes instance 0 start there: for a run from
    // item 3, column 2 is at 3 * 64 + 32 = 224 bytes.
    for (int column = 0; column < 4; ++column)
      glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                            reinterpret_cast<const void*>(first * sizeof(Mat4) + column * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(end - first));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::int64_t>(item.mesh->indexCount / 3) * static_cast<std::int64_t>(end - first);
    first = end;
  }
  glBindVertexArray(0);
}

// The three camera vectors describe a view ray as forward + x * right + y * up. tanY is half the
// view's height at distance 1: a field of view of 60 degrees gives 0.577, and with an aspect of 2
// the right vector is 1.155 long.
void SceneRenderer::DrawBackdropSky(const Camera& camera, float aspect) {
  glDepthMask(GL_FALSE);
  sky_->Use();
  const Transform& t = camera.GetTransform();
  const float tanY = std::tan(glm::radians(camera.UsedFieldOfView()) * 0.5f);
  sky_->Set("uCameraForward", t.Forward());
  sky_->Set("uCameraRight", t.Right() * tanY * aspect);
  sky_->Set("uCameraUp", t.Up() * tanY);
  sky_->Set("uZenith", lighting_.skyZenith);
  sky_->Set("uHorizon", lighting_.skyHorizon);
  sky_->Set("uSunDirection", lighting_.sunDirection);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawShadows(const Mat4& viewProjection) {
  if (shadowData_.empty()) return;
  stats_.shadows = static_cast<int>(shadowData_.size());
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Multiplies the colour already there by the shader's output: white leaves it as it is, 0.5
  // halves it, and overlapping shadows darken further.
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Together with the small lift of uGroundY below, this pulls the shadows nearer to the eye, so
  // they do not flicker against a surface at ground height.
  glPolygonOffset(-1.0f, -4.0f);
  shadow_->Use();
  shadow_->Set("uViewProjection", viewProjection);
  shadow_->Set("uGroundY", lighting_.groundY + 0.01f);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowData_.size() * sizeof(glm::vec4)), shadowData_.data(),
               GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadowData_.size()));
  ++stats_.drawCalls;
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawParticles(const std::vector<glm::vec4>& data, const Mat4& viewProjection, Vec3 right,
                                  Vec3 up) {
  if (data.empty()) return;
  const GLsizei count = static_cast<GLsizei>(data.size() / 2);
  stats_.particles += count;
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  particle_->Use();
  particle_->Set("uViewProjection", viewProjection);
  particle_->Set("uCameraRight", right);
  particle_->Set("uCameraUp", up);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(glm::vec4)), data.data(),
               GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  ++stats_.drawCalls;
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Draw(Engine& engine, int widthPx, int heightPx) {
  // Cleared before the early return, so a frame that is not drawn reports zeros and not the last
  // frame's numbers.
  stats_ = {};
  if (!ready_ || widthPx < 1 || heightPx < 1) return;
  // Meshes and textures built by code come and go; their GPU copies go a while after them.
  if (++framesDrawn_ % kPruneEveryFrames == 0) PruneGpuCopies();
  const auto walkStart = Clock::now();
  glViewport(0, 0, widthPx, heightPx);
  Camera* camera = Camera::Main(engine);
  if (!camera) {
    const Vec3 h = lighting_.skyHorizon;
    glClearColor(h.r, h.g, h.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_.walkMs = MsSince(walkStart);
    DrawInterface(engine, widthPx, heightPx);
    return;
  }
  const float aspect = static_cast<float>(widthPx) / static_cast<float>(heightPx);
  // The span of one pixel at depth 1, times 0.75 for the radius of a pixel and a half. At 60
  // degrees and 1080 pixels high this is about 0.0008, so at depth 100 a radius under 0.08 is
  // skipped.
  minRadiusPerDepth_ = 0.75f * 2.0f * std::tan(glm::radians(camera->UsedFieldOfView()) * 0.5f) / heightPx;
  const Mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  cameraPosition_ = camera->GetTransform().Position();
  time_ = static_cast<float>(engine.GetTime().gameTime);
  Collect(engine, *camera, viewProjection);
  stats_.walkMs = MsSince(walkStart);

  const auto submitStart = Clock::now();
  const Color clear = camera->ClearColor();
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  // The depth clear obeys the depth mask, so passes that turn the mask off must turn it on again,
  // or the next frame keeps old depths.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The world is left-handed (x right, y up, z ahead) and the view matrix mirrors it into GL's right-handed
  // view space, which turns the meshes' outward counter-clockwise faces clockwise on screen.
  glFrontFace(GL_CW);
  DrawItems(backdrop_, false, viewProjection);
  DrawItems(opaque_, false, viewProjection);
  glDisable(GL_CULL_FACE);
  // The sky goes behind everything drawn so far, so only the pixels still empty pay for its shading.
  DrawBackdropSky(*camera, aspect);
  DrawShadows(viewProjection);
  // DrawShadows ends with blending off and its own blend function set, so both are set again here.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Back faces culled here too: a see-through solid would otherwise darken twice where its far side shows.
  glEnable(GL_CULL_FACE);
  DrawItems(transparent_, true, viewProjection);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Prints and splats lie on the sand, along the world's axes; the rest face the camera.
  DrawParticles(flatParticleData_, viewProjection, kVec3Right, kVec3Forward);
  DrawParticles(particleData_, viewProjection, camera->GetTransform().Right(), camera->GetTransform().Up());
  // Switched off so that the world's depths do not hide the interface drawn next.
  glDisable(GL_DEPTH_TEST);
  stats_.submitMs = MsSince(submitStart);
  DrawInterface(engine, widthPx, heightPx);
}

void SceneRenderer::DrawInterface(Engine& engine, int widthPx, int heightPx) {
  if (!uiReady_) return;
  ui_.Draw(engine, widthPx, heightPx);
  stats_.interfaceDrawCalls = ui_.DrawCalls();
  stats_.drawCalls += ui_.DrawCalls();
}

}  // namespace sk
