// How a run ends when nothing or little is asked, and what the seed promises.
#include "app/frame_input.h"
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

TEST_F(EndToEnd, WithoutOptionsTheBuiltInPlayerPlaysThreeAttempts) {
  if (!HasAutoplay()) GTEST_SKIP() << "this build has no built-in player";
  std::ostringstream out, err;
  const int status = RunGame({"--data-dir", DataDir(), "--levels", E2eFixture("three_pieces.json")}, out, err);
  ASSERT_EQ(status, 0) << err.str();
  auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u) << out.str();
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("attempt " + std::to_string(i + 1) + ": level " + std::to_string(i + 1) + ", ", 0), 0u)
        << out.str();
}

TEST_F(EndToEnd, TheSameSeedAndInputPlayTheSameRun) {
  auto play = [&](const std::string& name) {
    std::filesystem::remove_all(DataDir());
    RunOutcome r = Run({"--levels", E2eFixture("crab_after_pieces.json"), "--script",
                        Script("1 down 270 480\n2 move 330 480\n3 move 200 480\n4 up\n"), "--seed", "7", "--seconds",
                        "12", "--trace", Path(name), "--trace-every", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(Path(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = play("a.jsonl"), second = play("b.jsonl");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace sk::test
