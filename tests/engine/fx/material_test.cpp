// Materials and textures: properties by name, sharing through the asset cache, the material file format and
// its errors, PNG loading (files written here with stb_image_write) and textures made by code.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/material.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/renderer.h"
#include "engine/fx/texture.h"
#include "engine/serial/assets.h"
#include "engine/serial/data_json.h"
#include "engine/serial/scene_file.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test; paths into it are absolute, so the assets root is left alone.
class FxFiles : public ::testing::Test {
 protected:
  // The test's name and the process id together keep tests that run at the same time out of each
  // other's folders.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sk_fx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::create_directories(dir);
    // The folder is the assets root, so the files written here name each other by relative paths.
    oldRoot = Assets::Root();
    Assets::SetRoot(dir.string());
  }
  void TearDown() override {
    // The cache and the root are shared by the whole process. Both are reset here so that the next
    // test neither gets an asset from this folder nor resolves its paths against it.
    Assets::Clear();
    Assets::SetRoot(oldRoot);
    // With an error code `remove_all` does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be loaded as soon as the path is returned. An existing file of that name is
    // replaced, and binary mode keeps the bytes exactly as given.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  std::string WritePng2x2(const std::string& name) {
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255,  // top row: red, green
                                  0, 0, 255, 255, 255, 255, 255, 128};  // bottom row: blue, half-clear white
    const std::string path = (dir / name).string();
    // The last argument is the length of a row in bytes: 2 pixels of 4 channels make 8. The writer
    // returns 0 on failure. This is an `EXPECT` because gtest's `ASSERT` macros cannot be used in
    // a function that returns a value.
    EXPECT_NE(stbi_write_png(path.c_str(), 2, 2, 4, px, 2 * 4), 0);
    return path;
  }

  fs::path dir;
  std::string oldRoot;
};

TEST(MaterialTest, PropertiesByNameAndKind) {
  auto m = Material::Create("Skin");
  EXPECT_EQ(m->Shader(), "Skin");
  EXPECT_EQ(m->GetColor(), Color::White);  // the main colour starts white

  // `act` changes a fresh material and `check` reads it back through a const reference, so reading
  // cannot be what makes a case pass.
  struct Case {
    const char* name;
    std::function<void(Material&)> act;
    std::function<void(const Material&)> check;
  };
  // The lambdas capture the pointer by value, so the checks compare against the very texture that
  // was set, not one that looks the same.
  auto tex = Texture::Solid(1, 1, Color::Red);
  const std::vector<Case> cases = {
      {"float round trip", [](Material& m) { m.SetFloat("_TanAmount", 0.4f); },
       [](const Material& m) {
         EXPECT_FLOAT_EQ(m.GetFloat("_TanAmount"), 0.4f);
         EXPECT_TRUE(m.HasProperty("_TanAmount", MaterialPropertyKind::Float));
       }},
      {"colour round trip", [](Material& m) { m.SetColor("_TanColor", Color(1, 0.5f, 0.25f, 1)); },
       [](const Material& m) { EXPECT_EQ(m.GetColor("_TanColor"), Color(1, 0.5f, 0.25f, 1)); }},
      {"texture round trip", [tex](Material& m) { m.SetMainTexture(tex); },
       [tex](const Material& m) {
         EXPECT_EQ(m.GetMainTexture(), tex);
         // The main texture is an ordinary property under a fixed name, so both ways of asking
         // give the same object.
         EXPECT_EQ(m.GetTexture(Material::kMainTexture), tex);
       }},
      {"missing reads as defaults", [](Material&) {},
       [](const Material& m) {
         EXPECT_FALSE(m.HasProperty("_Nope"));
         EXPECT_EQ(m.GetFloat("_Nope"), 0.0f);
         EXPECT_EQ(m.GetColor("_Nope"), Color());
         EXPECT_EQ(m.GetTexture("_Nope"), nullptr);
       }},
      {"another kind under the same name replaces it",
       [](Material& m) {
         // A name holds one value of one kind. Setting the colour drops the 2, so the float reads
         // as its default of 0 again.
         m.SetFloat("_X", 2);
         m.SetColor("_X", Color::Green);
       },
       [](const Material& m) {
         EXPECT_EQ(m.GetFloat("_X"), 0.0f);
         EXPECT_EQ(m.GetColor("_X"), Color::Green);
         EXPECT_FALSE(m.HasProperty("_X", MaterialPropertyKind::Float));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mat = Material::Create();
    const auto before = mat->Revision();
    c.act(*mat);
    c.check(*mat);
    // Not strictly greater, because the case that only reads missing properties changes nothing.
    // That a change raises the revision is checked below.
    EXPECT_GE(mat->Revision(), before);
  }

  auto a = Material::Create();
  const auto r0 = a->Revision();
  a->SetFloat("_T", 1);
  EXPECT_GT(a->Revision(), r0);
  auto copy = a->Clone();
  copy->SetFloat("_T", 5);
  EXPECT_EQ(a->GetFloat("_T"), 1.0f);  // a clone is separate
}

TEST_F(FxFiles, AMaterialIsSharedByEveryoneWhoLoadsItsPath) {
  const std::string png = WritePng2x2("skin.png");
  // Two raw strings joined into one JSON text: the first ends inside the texture's name and the
  // second opens with the quote that closes it.
  const std::string path = Write("Skin.json", R"({"shader": "Skin", "color": "#FFE0C0", "mainTexture": "skin.png)"
                                                  R"(", "floats": {"_TanAmount": 0.25}, "colors": {"_TanColor": [1, 0, 0, 1]}})");
  std::string error;
  auto first = Assets::Load<Material>(path, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->Shader(), "Skin");
  EXPECT_FLOAT_EQ(first->GetFloat("_TanAmount"), 0.25f);
  EXPECT_EQ(first->GetColor("_TanColor"), Color::Red);
  ASSERT_TRUE(first->GetMainTexture());
  EXPECT_EQ(first->GetMainTexture()->Width(), 2);
  // The material names the texture relative to the assets root and this call uses the absolute
  // path, yet both lead to the same object. The cache therefore goes by the file, not by the
  // spelling of its path.
  EXPECT_EQ(first->GetMainTexture(), Assets::Load<Texture>(png));  // the texture is shared too

  // Two renderers naming the same file see one material: a change through one shows on the other.
  Engine engine;
  auto* r1 = engine.CreateObject("Body")->AddComponent<Renderer>();
  auto* r2 = engine.CreateObject("Arm")->AddComponent<Renderer>();
  // The renderers are filled the way a scene file would fill them. `Reflect` lists the fields of
  // this renderer and `LoadFields` writes the data into them. The bare name "Skin" has to lead to
  // the `Skin.json` loaded above, without folder or extension.
  for (Renderer* r : {r1, r2}) {
    FieldLister fields;
    r->Reflect(fields);
    LoadContext ctx;
    LoadFields(fields, Json{{"materials", Json::array({"Skin"})}, {"visible", true}}, ctx);
  }
  // Comparing addresses shows that no renderer got a copy of its own; the changes below rely on
  // that.
  ASSERT_EQ(r1->GetMaterial(), first.get());
  ASSERT_EQ(r2->GetMaterial(), first.get());
  r1->GetMaterial()->SetColor("_TanColor", Color::Blue);
  EXPECT_EQ(r2->GetMaterial()->GetColor("_TanColor"), Color::Blue);

  auto replacement = Texture::Checker(4, 4, 2, Color::Black, Color::White);
  // The texture is replaced through the pointer from the first load, and the renderer sees it
  // because the material is shared.
  first->SetMainTexture(replacement);
  EXPECT_EQ(r2->GetMaterial()->GetMainTexture(), replacement);

  // Visibility belongs to the renderer and not to the shared material, so hiding one leaves the
  // other drawn. Deactivating the object also stops drawing, without touching the renderer's own
  // flag.
  r1->SetVisible(false);
  EXPECT_FALSE(r1->IsDrawn());
  EXPECT_TRUE(r2->IsDrawn());
  r2->GetObject().SetActive(false);
  EXPECT_FALSE(r2->IsDrawn());
}

TEST_F(FxFiles, BadMaterialFilesAreRefusedNamingFileAndMember) {
  struct Case {
    const char* name;
    std::string text;
    // Each of these must occur somewhere in the error. Nested members are named by their path,
    // such as `floats._TanAmount`.
    std::vector<std::string> mentions;
  };
  const std::vector<Case> cases = {
      {"unknown member", R"({"colour": "#FFFFFF"})", {"Bad.json", "colour: unknown member"}},
      {"float of the wrong kind", R"({"floats": {"_TanAmount": "high"}})", {"floats._TanAmount", "expected a number"}},
      {"bad colour", R"({"colors": {"_TanColor": "#GG0000"}})", {"colors._TanColor"}},
      {"texture that does not exist", R"({"mainTexture": "nowhere/none.png"})", {"mainTexture", "none.png", "cannot open"}},
      {"texture outside the assets folder", R"({"mainTexture": "../../etc/none.png"})",
       {"mainTexture", "the path '../../etc/none.png' leaves the assets folder"}},
      {"texture by an absolute path", R"({"mainTexture": "/nowhere/none.png"})",
       {"mainTexture", "the path '/nowhere/none.png' is absolute"}},
      {"floats not an object", R"({"floats": [1, 2]})", {"floats: expected an object"}},
      {"not an object", R"([1, 2, 3])", {"a material is a JSON object"}},
      {"not JSON", R"({"shader": )", {"not valid JSON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("Bad.json", c.text);
    // The cases reuse one file name, so the cache is emptied to make each load read the text just
    // written.
    Assets::Clear();
    std::string error;
    EXPECT_EQ(Assets::Load<Material>(path, &error), nullptr);
    // The whole error must fit on one line, including those that pass on a reason from the texture
    // or the JSON parser.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

TEST_F(FxFiles, PngFilesLoadTopRowFirstAndBrokenOnesNameTheFile) {
  const std::string png = WritePng2x2("tiny.png");
  std::string error;
  auto t = Assets::Load<Texture>(png, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Width(), 2);
  EXPECT_EQ(t->Height(), 2);
  // Four bytes for each of 2 x 2 pixels, with no padding between rows.
  ASSERT_EQ(t->Pixels().size(), 16u);
  // Row 0 is the top row of the image, and the channels come back as written. The half-clear white
  // keeps 255 in its colours, so they are not multiplied by the alpha.
  EXPECT_EQ(t->GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(t->GetPixel(1, 0), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(t->GetPixel(0, 1), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(t->GetPixel(1, 1), (Color32{255, 255, 255, 128}));
  EXPECT_EQ(t->GetPixel(2, 0), Color32{});  // outside

  std::string good;
  {
    // The bytes of a working file are read back so that the cases below can damage them.
    std::ifstream in(png, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;  // empty: the file is not written
    const char* reason;
  };
  // A PNG opens with an 8-byte signature and a 25-byte header chunk. The first 40 bytes thus hold
  // both and break off 7 bytes into the next chunk. The corrupt file keeps only the signature, so
  // it passes as a PNG and fails in the decoder, while the text file is turned away at the
  // signature.
  const std::vector<Case> cases = {
      {"missing", "missing.png", "", "cannot open"},
      {"not a PNG", "text.png", "hello, not an image", "not a PNG file"},
      {"truncated", "cut.png", good.substr(0, 40), "cannot decode"},
      {"corrupt body", "broken.png", good.substr(0, 8) + std::string(64, '\x5a'), "cannot decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) Write(c.file, c.bytes);
    std::string err;
    EXPECT_EQ(Assets::Load<Texture>((dir / c.file).string(), &err), nullptr);
    EXPECT_NE(err.find(c.file), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
  // Without an error slot the failure is an error line on the log.
  LogCapture log;
  EXPECT_EQ(Assets::Load<Texture>((dir / "missing.png").string()), nullptr);
  EXPECT_TRUE(log.Contains("missing.png: cannot open", LogLevel::Error));
}

TEST(TextureTest, MadeByCode) {
  auto solid = Texture::Solid(3, 2, Color(1, 0, 0, 1));
  EXPECT_EQ(solid->Width(), 3);
  EXPECT_EQ(solid->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(solid->GetPixel(x, y), (Color32{255, 0, 0, 255}));

  // The third number is the side of a cell in pixels. A pixel takes the first colour when x / 2 +
  // y / 2, in whole numbers, is even: (1, 1) gives 0 and is black, (2, 0) gives 1 and is white,
  // (3, 3) gives 2 and is black.
  auto checker = Texture::Checker(4, 4, 2, Color::Black, Color::White);
  const Color32 k{0, 0, 0, 255}, w{255, 255, 255, 255};
  EXPECT_EQ(checker->GetPixel(0, 0), k);
  EXPECT_EQ(checker->GetPixel(1, 1), k);
  EXPECT_EQ(checker->GetPixel(2, 0), w);
  EXPECT_EQ(checker->GetPixel(0, 2), w);
  EXPECT_EQ(checker->GetPixel(3, 3), k);

  // The revision lets a holder of the texture notice that its pixels have changed, so a write
  // inside the image must raise it.
  const auto rev = checker->Revision();
  checker->SetPixel(0, 0, w);
  EXPECT_EQ(checker->GetPixel(0, 0), w);
  EXPECT_GT(checker->Revision(), rev);
  checker->SetPixel(-1, 9, k);  // outside: ignored

  LogCapture log;
  // Sizes below 1 are raised to 1 with a warning, so the caller still gets a usable texture.
  auto tiny = Texture::Solid(0, -3, Color::Red);
  EXPECT_EQ(tiny->Width(), 1);
  EXPECT_EQ(tiny->Height(), 1);
  EXPECT_TRUE(log.Contains("texture width 0 is below 1", LogLevel::Warning));
  // Four pixels need 16 bytes. With 15 there is no sensible texture to make, so the result is null
  // and the log has an error naming it.
  EXPECT_EQ(Texture::FromPixels(2, 2, std::vector<uint8_t>(15), "odd"), nullptr);
  EXPECT_TRUE(log.Contains("texture 'odd'", LogLevel::Error));
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

// Objects from a file share the material it names, and their effect plays as configured.
class FxFixtureRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot = Assets::Root();
    // Paths such as `fx/body.json`, and those the fixture files hold themselves, are resolved
    // against this folder.
    Assets::SetRoot(SK_TEST_FIXTURES_DIR);
  }
  void TearDown() override {
    // Assets loaded from the fixtures are dropped before the old root returns, so later tests do
    // not find them in the cache.
    Assets::Clear();
    Assets::SetRoot(oldRoot);
  }
  std::string oldRoot;
};

TEST_F(FxFixtureRoot, TwoCopiesOfABodyShareTheirSkinMaterial) {
  Engine engine;
  std::vector<Renderer*> renderers;
  std::vector<ParticleEffect*> effects;
  // The file is loaded twice on purpose: each load makes new objects, while the material they name
  // comes from the cache.
  for (int i = 0; i < 2; ++i) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    ASSERT_TRUE(LoadObjectFile("fx/body.json", roots, error)) << error;
    // The engine takes ownership here, and the plain pointers collected below stay good for as
    // long as it keeps the body.
    SceneObject* body = engine.Adopt(std::move(roots.front()));
    renderers.push_back(body->GetComponent<Renderer>());
    effects.push_back(body->GetComponentInChildren<ParticleEffect>());
  }
  ASSERT_TRUE(renderers[0]->GetMaterial());
  EXPECT_EQ(renderers[0]->GetMaterial(), renderers[1]->GetMaterial());
  EXPECT_EQ(renderers[0]->GetMaterial()->Shader(), "Skin");

  // What the tan model does every frame: both bodies show it.
  renderers[0]->GetMaterial()->SetFloat("_TanAmount", 0.6f);
  renderers[0]->GetMaterial()->SetColor("_TanColor", Color(0.8f, 0.5f, 0.3f, 1));
  EXPECT_FLOAT_EQ(renderers[1]->GetMaterial()->GetFloat("_TanAmount"), 0.6f);
  EXPECT_EQ(renderers[1]->GetMaterial()->GetColor("_TanColor"), Color(0.8f, 0.5f, 0.3f, 1));

  // The burst is emitted during a frame, so there are no particles to count before this one.
  engine.Frame(1.0 / 60);
  for (ParticleEffect* e : effects) {
    EXPECT_EQ(e->ParticleCount(), 12u);
    EXPECT_EQ(e->Settings().simulationSpace, ParticleSpace::World);
    // The effect simulates in world space, so positions can be compared with a world point
    // directly. The small slack is for float rounding.
    for (const Particle& p : e->Particles()) EXPECT_LE(glm::distance(p.position, Vec3(0, 1, 0)), 0.2f + 1e-4f);
  }
  // Together with the first frame this is a little over one second, longer than any of the lives.
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(effects[0]->ParticleCount(), 0u);  // lives of at most 0.8 s
  EXPECT_FALSE(effects[0]->IsPlaying());
}

}  // namespace
}  // namespace sk
