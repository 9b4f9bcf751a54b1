// Shader programs and textures on the offscreen context: a faulty shader names its file and the compiler's
// first message, uniforms are found by name, and a texture drawn over the frame comes out upright.
#include "engine/fx/texture.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_texture.h"
#include "engine/render/png_writer.h"
#include "tests/engine/render/gl_test_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;
using testing::PixelAt;

// Checks shader loading, texture upload and PNG writing against real files and real pixels. The GL
// tests open a 4x4 offscreen context first and skip where there is none. Their quad needs no
// vertex buffer: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1) and (1,1), which are
// stretched to -1..1, and the flipped y puts v = 0 at the top edge. The fragment shader multiplies
// the texel by a tint. Tests that need files work in a temporary folder of their own and delete it
// at the end.
constexpr const char* kQuadVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

constexpr const char* kTexturedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uTint;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * uTint; })";

fs::path TempDir(const std::string& name) {
  // The process id keeps test runs going on at the same time out of each other's folders, and the
  // name separates tests within one run.
  fs::path dir = fs::temp_directory_path() / ("sk_gl_" + name + "_" + std::to_string(getpid()));
  // A run that stopped early may have left files behind; they would mix with the new ones.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(GlProgram, FaultsNameTheFileAndTheFirstMessage) {
  SK_OPEN_GL_OR_SKIP(gl, 4, 4);
  const fs::path dir = TempDir("faults");
  WriteFile(dir / "good.vert", kQuadVertex);
  WriteFile(dir / "good.frag", kTexturedFragment);
  // Each faulty program pairs one broken stage with a good one, so only the broken file can be
  // named: an undeclared name in bad.frag, an int assigned to a vec4 in badvert.vert.
  WriteFile(dir / "bad.vert", kQuadVertex);
  WriteFile(dir / "bad.frag", "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = nope; }\n");
  WriteFile(dir / "badvert.vert", "#version 300 es\nvoid main() { gl_Position = 1; }\n");
  WriteFile(dir / "badvert.frag", kTexturedFragment);
  const struct { const char* name; const char* fileInError; } cases[] = {
      {"bad", "bad.frag: "},
      {"badvert", "badvert.vert: "},
      {"missing", "missing.vert: cannot read the shader file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(GlProgram::Load(dir, c.name, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.fileInError), std::string::npos) << error;
    // A compiler log can run over several lines; only one may reach the error text.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
  std::string error;
  auto good = GlProgram::Load(dir, "good", error);
  ASSERT_NE(good, nullptr) << error;
  EXPECT_TRUE(good->HasUniform("uTint"));
  EXPECT_FALSE(good->HasUniform("uNoSuchThing"));
  fs::remove_all(dir);
}

TEST(GlTexture, DrawnOverTheFrameItComesOutUprightAndTinted) {
  SK_OPEN_GL_OR_SKIP(gl, 4, 4);
  std::string error;
  auto program = GlProgram::FromSource(kQuadVertex, kTexturedFragment, "quad.vert", "textured.frag", error);
  ASSERT_NE(program, nullptr) << error;
  // 2x2: red, green on the top row; blue, white below.
  auto image = Texture::FromPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  ASSERT_NE(image, nullptr);
  // Without linear filtering each texel fills a plain 2x2 block of the 4x4 frame, so corner pixels
  // show exact texel colours.
  auto texture = GlTexture::FromTexture(*image, {.linear = false});
  // Row 0 is the top of the frame, so red at (0,0) proves the image is upright. The last case
  // tints white by (0,1,1), which leaves no red.
  const struct { glm::vec4 tint; int x, y; testing::Rgba expected; } cases[] = {
      {{1, 1, 1, 1}, 0, 0, {255, 0, 0, 255}},
      {{1, 1, 1, 1}, 3, 0, {0, 255, 0, 255}},
      {{1, 1, 1, 1}, 0, 3, {0, 0, 255, 255}},
      {{1, 1, 1, 1}, 3, 3, {255, 255, 255, 255}},
      {{0, 1, 1, 1}, 3, 3, {0, 255, 255, 255}},
  };
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  for (const auto& c : cases) {
    program->Use();
    texture->Bind(0);
    program->Set("uTexture", 0);
    program->Set("uTint", c.tint);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const auto p = PixelAt(gl->ReadPixelsRgba(), 4, c.x, c.y);
    EXPECT_TRUE(testing::Near(p, c.expected, 1)) << c.x << "," << c.y << ": " << p;
  }
  // A change to the engine texture shows after a sync, and only then.
  image->SetPixel(0, 0, Color32{0, 0, 0, 255});
  program->Set("uTint", glm::vec4(1));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  EXPECT_EQ(PixelAt(gl->ReadPixelsRgba(), 4, 0, 0).r, 255);
  texture->Sync(*image);
  program->Use();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  EXPECT_EQ(PixelAt(gl->ReadPixelsRgba(), 4, 0, 0).r, 0);
  glDeleteVertexArrays(1, &vao);
}

TEST(PngWriter, WritesWhatReadsBackAndRefusesAWrongBuffer) {
  const fs::path dir = TempDir("png");
  // Six pixels of four bytes. The values differ and the alphas include 0 and 128, so swapped
  // channels or rows, or colour lost under zero alpha, would show.
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::string error;
  ASSERT_TRUE(WritePng(dir / "nested" / "a.png", 3, 2, rgba, error)) << error;
  auto back = Texture::LoadPng((dir / "nested" / "a.png").string(), error);
  ASSERT_NE(back, nullptr) << error;
  ASSERT_EQ(back->Width(), 3);
  ASSERT_EQ(back->Height(), 2);
  EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), back->Pixels().begin()));

  // 3x3 needs 36 bytes and gets 24; a zero width is refused although its empty buffer matches; 23
  // is one byte short of 3x2.
  const struct { int w, h; std::size_t bytes; } wrong[] = {{3, 3, rgba.size()}, {0, 2, 0}, {3, 2, 23}};
  for (const auto& c : wrong) {
    std::vector<std::uint8_t> buffer(c.bytes);
    EXPECT_FALSE(WritePng(dir / "b.png", c.w, c.h, buffer, error));
    EXPECT_NE(error.find("b.png"), std::string::npos) << error;
  }
  // A folder standing at the target path makes the write fail whatever the user's permissions.
  fs::create_directories(dir / "dir.png");
  EXPECT_FALSE(WritePng(dir / "dir.png", 3, 2, rgba, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
