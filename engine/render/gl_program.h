// A linked GLSL ES 3.00 program: vertex and fragment shaders from files under assets/shaders/ (or from
// source), uniforms and attributes looked up by name once and cached. A shader that does not compile or link
// gives no program and one error line naming the file and the compiler's first message.
#pragma once

#include "engine/render/gl.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sk {

class GlProgram {
 public:
  // Reads `<dir>/<name>.vert` and `<dir>/<name>.frag`.
  static std::unique_ptr<GlProgram> Load(const std::filesystem::path& dir, std::string_view name, std::string& error);
  static std::unique_ptr<GlProgram> FromFiles(const std::filesystem::path& vertexFile,
                                              const std::filesystem::path& fragmentFile, std::string& error);
  // `vertexName` and `fragmentName` stand for the sources in messages.
  static std::unique_ptr<GlProgram> FromSource(std::string_view vertexSource, std::string_view fragmentSource,
                                               std::string_view vertexName, std::string_view fragmentName,
                                               std::string& error);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void Use() const { glUseProgram(id_); }
  GLuint Id() const { return id_; }
  // -1 when the program has no such uniform (or the compiler dropped it as unused); setting -1 does nothing.
  GLint Uniform(std::string_view name) const;
  GLint Attribute(std::string_view name) const;
  bool HasUniform(std::string_view name) const { return Uniform(name) >= 0; }

  // Set on the program in use.
  void Set(std::string_view name, float v) const { glUniform1f(Uniform(name), v); }
  void Set(std::string_view name, int v) const { glUniform1i(Uniform(name), v); }
  void Set(std::string_view name, const glm::vec2& v) const { glUniform2f(Uniform(name), v.x, v.y); }
  void Set(std::string_view name, const glm::vec3& v) const { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(std::string_view name, const glm::vec4& v) const { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
  void Set(std::string_view name, const glm::mat4& m) const;
  void Set(std::string_view name, const glm::mat3& m) const;

 private:
  explicit GlProgram(GLuint id) : id_(id) {}

  // Looked up by string_view without building a string: uniforms are set by name every draw.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, GLint, NameHash, std::equal_to<>>;

  GLuint id_ = 0;
  mutable NameMap uniforms_;
  mutable NameMap attributes_;
};

}  // namespace sk
