// Reading the animation formats (clips, graphs) from JSON with messages that name the file and the field:
// every failure throws FieldError("file: states[1].transitions[0].to: unknown state 'Wlak'"). Private to
// engine/anim.
#pragma once

#include "engine/serial/data_json.h"
#include "engine/serial/reflect.h"

#include <glm/glm.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sk::anim_json {

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(std::string_view message) const;
  std::string Where() const;

  // Nested names for messages, popped on scope exit.
  class Scope {
   public:
    Scope(Reader& r, std::string name) : r_(r) { r_.path_.push_back(std::move(name)); }
    ~Scope() { r_.path_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Reader& r_;
  };
  Scope Member(std::string_view name) { return Scope(*this, std::string(name)); }
  Scope Index(size_t i) { return Scope(*this, "[" + std::to_string(i) + "]"); }

  // Refuses members outside the list, so a misspelt name is an error rather than a silent default.
  void ExpectObject(const Json& j, std::initializer_list<std::string_view> allowed);
  void ExpectArray(const Json& j);
  float Float(const Json& j);
  int Int(const Json& j);
  bool Bool(const Json& j);
  std::string Text(const Json& j);
  glm::vec3 Vec3(const Json& j);

  // Optional members of an object: the fallback when absent.
  float FloatOr(const Json& obj, const char* name, float fallback);
  bool BoolOr(const Json& obj, const char* name, bool fallback);
  const Json& Required(const Json& obj, const char* name);

 private:
  std::string file_;
  std::vector<std::string> path_;
};

}  // namespace sk::anim_json
