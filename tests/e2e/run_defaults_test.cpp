// How a run ends when nothing or little is asked, and what the seed promises.
#include "app/frame_input.h"
#include "app_core/network/network_manager.h"
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

// The level in the report rises by one with each attempt, and a loss keeps the counter, so the
// first two attempts must be won; the third may end either way.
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
    // The second play must not find what the first one saved: a stored level counter, for one,
    // could start it on another level and change the trace.
    std::filesystem::remove_all(DataDir());
    RunOutcome r = Run({"--levels", E2eFixture("crab_after_pieces.json"), "--script",
                        Script("1 down 270 480\n2 move 330 480\n3 move 200 480\n4 up\n"), "--seed", "7", "--seconds",
                        "12", "--trace", Path(name), "--trace-every", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(Path(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = play("a.jsonl"), second = play("b.jsonl");
  // A trace that was never written reads as an empty string, and two of those would compare equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// Looks for the connectivity monitor before every frame.
class MonitorWatcher final : public FrameInputSource {
 public:
  // Static because the run creates the watcher itself through the autoplay maker, so the test
  // holds no object to ask; the count outlives the run and is set to 0 before it.
  static inline int framesWithMonitor = 0;
  void Feed(double, InputState&) override {
    if (NetworkManager::Instance()) ++framesWithMonitor;
  }
};

TEST_F(EndToEnd, TheHeadlessClockRunsWithoutTheConnectivityProbe) {
  AppCoreSettings& settings = AppCoreSettings::Instance();
  const std::string host = settings.networkProbe.host;
  settings.networkProbe.host = "127.0.0.1";  // should the monitor start after all, it stays on this machine
  // Switched on so that a count of 0 comes from the headless run and not from a setting that was
  // off already.
  settings.networkManagerEnabled = true;
  MonitorWatcher::framesWithMonitor = 0;
  // The maker is shared by the whole process, so the earlier one is kept and put back for later
  // tests.
  const AutoplayMaker previous = CurrentAutoplayMaker();
  SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<MonitorWatcher>(); });
  RunOutcome r = Run({"--levels", E2eFixture("burn.json"), "--autoplay", "--seconds", "3"});
  SetAutoplayMaker(previous);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(MonitorWatcher::framesWithMonitor, 0);
  EXPECT_TRUE(settings.networkManagerEnabled) << "the setting is the application's again after the run";
  settings.networkProbe.host = host;
}

}  // namespace
}  // namespace sk::test
