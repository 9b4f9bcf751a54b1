/*
 * Builds a GL program from two shader sources and answers name lookups on it. Load forms the two
 * paths, FromFiles reads them, and FromSource compiles each stage and links; a failure at any step
 * fills the error string and returns null, with the GL objects made so far deleted. The finished
 * object owns the program id, and the Set functions find their locations through the Uniform
 * cache. A GL context must be current for everything but reading the files.
 */
#include "engine/render/gl_program.h"

#include <glm/gtc/type_ptr.hpp>

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace sk {
namespace {

// Binary mode passes the bytes on unchanged. An empty file still counts as read and yields an
// empty source, leaving any complaint to the compile or link step.
bool ReadText(const std::filesystem::path& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot read the shader file", path.string());
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The compiler's log can run to many lines; the first one names the fault.
std::string FirstLine(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == '\0')) log.pop_back();
  const auto nl = log.find('\n');
  if (nl != std::string::npos) log.resize(nl);
  return log.empty() ? "no message from the compiler" : log;
}

GLuint Compile(GLenum stage, std::string_view source, std::string_view name, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  // A string_view need not end in a zero byte, so GL is given the length explicitly.
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint logLength = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  // At least one byte, so the buffer is never empty even when the driver reports no log. The zero
  // bytes left at the end are trimmed by FirstLine, which then supplies its own text if nothing
  // remains.
  std::string log(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
  glGetShaderInfoLog(shader, logLength, nullptr, log.data());
  error = fmt::format("{}: {}", name, FirstLine(log));
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Load(const std::filesystem::path& dir, std::string_view name,
                                           std::string& error) {
  const std::string base(name);
  return FromFiles(dir / (base + ".vert"), dir / (base + ".frag"), error);
}

std::unique_ptr<GlProgram> GlProgram::FromFiles(const std::filesystem::path& vertexFile,
                                                const std::filesystem::path& fragmentFile, std::string& error) {
  std::string vertex, fragment;
  // The vertex file is read first, and a failure there skips the fragment file, so the error names
  // just one of them.
  if (!ReadText(vertexFile, vertex, error) || !ReadText(fragmentFile, fragment, error)) return nullptr;
  return FromSource(vertex, fragment, vertexFile.string(), fragmentFile.string(), error);
}

std::unique_ptr<GlProgram> GlProgram::FromSource(std::string_view vertexSource, std::string_view fragmentSource,
                                                 std::string_view vertexName, std::string_view fragmentName,
                                                 std::string& error) {
  error.clear();
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, vertexName, error);
  if (!vs) return nullptr;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentName, error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them once the program itself is
  // deleted. Doing it before the status check covers both the success and the failure path.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    error = fmt::format("{} + {}: link: {}", vertexName, fragmentName, FirstLine(log));
    glDeleteProgram(program);
    return nullptr;
  }
  return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

GLint GlProgram::Uniform(std::string_view name) const {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const std::string key(name);
  const GLint location = glGetUniformLocation(id_, key.c_str());
  // A result of -1 is cached too, so a missing name costs one driver query rather than one per
  // draw. Cached locations stay valid because the program is linked only once, before this object
  // exists.
  uniforms_.emplace(key, location);
  return location;
}

GLint GlProgram::Attribute(std::string_view name) const {
  auto it = attributes_.find(name);
  if (it != attributes_.end()) return it->second;
  const std::string key(name);
  const GLint location = glGetAttribLocation(id_, key.c_str());
  attributes_.emplace(key, location);
  return location;
}

void GlProgram::Set(std::string_view name, const glm::mat4& m) const {
  // GL_FALSE means no transpose: glm stores matrices column by column, as GL expects.
  glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::Set(std::string_view name, const glm::mat3& m) const {
  glUniformMatrix3fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace sk
