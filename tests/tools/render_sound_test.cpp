// render-sound is judged as a person runs it: a mistyped command says in one line what was wrong and exits
// with status 2 before anything is rendered, and a good one writes its WAV files into the folder it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef SK_RENDER_SOUND_BINARY
namespace {

namespace fs = std::filesystem;

// Run starts the built tool through the shell and returns its exit status and both output streams
// as one ToolRun. The streams pass through files in a folder that SetUp creates and TearDown
// deletes for each test, so they must be read before the test ends. These tests exist only in
// builds that define the tool's path.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class RenderSoundTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal clears what an earlier process with the same id left.
    dir_ = fs::temp_directory_path() / ("sunkiss_render_sound_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun Run(const std::string& args) const {
    const std::string command = std::string("'") + SK_RENDER_SOUND_BINARY + "' " + args + " >'" +
                                (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ToolRun r;
    // std::system returns a wait status, not the exit code, so it has to be unpacked. An abnormal
    // end becomes -1, which matches neither expected status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ostringstream out, err;
    out << std::ifstream(dir_ / "out.txt").rdbuf();
    err << std::ifstream(dir_ / "err.txt").rdbuf();
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  fs::path dir_;
};

TEST_F(RenderSoundTool, AMistypedCommandIsOneLineAndStatusTwo) {
  // A regular file stands where a parent folder is needed, so creating wavs below it fails
  // whatever the user's permissions.
  std::ofstream(dir_ / "a_file") << "in the way";
  const std::string inTheWay = (dir_ / "a_file").string();
  const struct {
    std::string args;
    std::string line;
  } cases[] = {
      {"--fly pickup", "render-sound: unknown option '--fly' (see --help)\n"},
      {"pickup --out", "render-sound: --out: expected a folder for the WAV files\n"},
      {"--out '' pickup", "render-sound: --out: expected a folder for the WAV files\n"},
      {"--out '" + inTheWay + "/wavs' pickup", "render-sound: cannot create the folder '" + inTheWay + "/wavs': "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    // rfind from position 0 is a prefix test, which lets the last case leave out the system's own
    // reason after the colon.
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << "nothing is rendered";
  }
}

TEST_F(RenderSoundTool, RendersARecipeIntoAFolderItMakes) {
  // Neither new nor wavs exists yet, so the tool has to make the parent too.
  const fs::path out = dir_ / "new" / "wavs";
  const ToolRun r = Run("--out '" + out.string() + "' pickup");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\npickup "), std::string::npos) << r.out;
  ASSERT_TRUE(fs::is_regular_file(out / "pickup.wav"));
  // A plain PCM WAV header takes 44 bytes, so a file of exactly that size would hold no sound.
  EXPECT_GT(fs::file_size(out / "pickup.wav"), 44u) << "a header and samples";
}

}  // namespace
#endif
