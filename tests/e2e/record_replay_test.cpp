// --record and --replay: a run in a stand-in window on real time (jittered frame steps, the built-in player,
// a person pausing and resuming with Escape, the window going away and back) is recorded, and its replay on
// the headless clock writes the same trace, record for record but for `real`. A recording that cannot be
// played is refused in one line; a replay takes no other input.
#include "app/away_pause.h"
#include "app/frame_driver.h"
#include "app_core/time/time_manager.h"
#include "tests/e2e/e2e_run.h"

#include <random>

namespace sk::test {
namespace {

// A window as the run sees one, without a display: frames on uneven real steps, a script fed on that
// clock, and an absence of the window between two times.
class JitteryWindow final : public FrameDriver {
 public:
  JitteryWindow(Engine& engine, std::optional<InputScriptPlayer> script, double awayFrom, double awayUntil)
      : engine_(engine), script_(std::move(script)), awayFrom_(awayFrom), awayUntil_(awayUntil) {}
  double Now() const override { return engine_.GetTime().realTime; }
  double NextFrameEnd() const override { return Now() + next_; }
  bool RunFrame() override {
    away_ = Now() >= awayFrom_ && Now() < awayUntil_;
    awayPause_.Update(away_, TimeManager::Instance());
    if (script_) script_->Feed(Now() + next_ + 1e-9, engine_.GetInput());
    engine_.Frame(next_);
    // Between 8 and 40 ms, now and then a stall longer than a frame may move the game.
    next_ = std::uniform_real_distribution<double>(0.008, 0.040)(rng_);
    if (std::uniform_int_distribution<int>(0, 199)(rng_) == 0) next_ = 0.25;
    return true;
  }
  bool Away() const override { return away_; }

 private:
  Engine& engine_;
  std::optional<InputScriptPlayer> script_;
  double awayFrom_, awayUntil_;
  AwayPause awayPause_;
  bool away_ = false;
  std::mt19937 rng_{20261224};
  double next_ = 1.0 / 60.0;
};

class RecordReplay : public EndToEnd {
 protected:
  static std::vector<nlohmann::json> WithoutReal(std::vector<nlohmann::json> trace) {
    for (auto& r : trace) r.erase("real");
    return trace;
  }
};

TEST_F(RecordReplay, AWindowedRunReplaysHeadlessToTheSameTrace) {
  // She walks, is paused during play and resumed, and the window goes away on the podium, which opens the
  // pause page; the person resumes after the window is back.
  const std::string script = Script("3.0 key Escape\n5.5 key Escape\n25.0 key Escape\n");
  const std::string levels = E2eFixture("three_pieces.json");
  const WindowOpener window = [](Engine& engine, const Options&, std::optional<InputScriptPlayer>& s, std::string&) {
    return std::make_unique<JitteryWindow>(engine, std::move(s), 17.0, 23.0);
  };
  std::ostringstream out1, err1;
  const int recorded = RunGame({"--data-dir", Path("data1"), "--levels", levels, "--autoplay", "--script", script,
                                "--attempts", "2", "--seconds", "120", "--record", Path("run.rec"), "--trace",
                                Path("recorded.jsonl"), "--trace-every", "20"},
                               out1, err1, window);
  ASSERT_EQ(recorded, 0) << err1.str();
  const RunOutcome replayed = [&] {
    std::ostringstream out, err;
    RunOutcome r;
    r.status = RunGame({"--headless", "--data-dir", Path("data2"), "--levels", levels, "--replay", Path("run.rec"),
                        "--trace", Path("replayed.jsonl"), "--trace-every", "20"},
                       out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }();
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, out1.str()) << "the same attempts, with the same results and times";

  const auto a = WithoutReal(JsonLines(Path("recorded.jsonl")));
  const auto b = WithoutReal(JsonLines(Path("replayed.jsonl")));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "record " << i;
  // The run was what it was meant to be: two attempts with results, and a pause that held the game.
  EXPECT_EQ(Lines(out1.str()).size(), 2u) << out1.str();
  const auto samples = Events(JsonLines(Path("recorded.jsonl")), "sample");
  int held = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i]["time"] == samples[i - 1]["time"] && samples[i]["real"] != samples[i - 1]["real"]) ++held;
  EXPECT_GE(held, 3) << "game time stood still while real time went on";
  std::ifstream rec(Path("run.rec"));
  std::string text((std::istreambuf_iterator<char>(rec)), {});
  EXPECT_NE(text.find(" key Escape\n"), std::string::npos);
  EXPECT_NE(text.find(" away on\n"), std::string::npos);
  EXPECT_NE(text.find(" step 0.25\n"), std::string::npos) << "a stall is replayed as it was";
  EXPECT_NE(text.find("\nend "), std::string::npos);
  EXPECT_NE(text.find(" level 1\n"), std::string::npos);

  // The second data folder has won twice: a replay on it begins on level 3 and says it will not play alike.
  std::ostringstream out3, err3;
  ASSERT_EQ(RunGame({"--headless", "--data-dir", Path("data2"), "--levels", levels, "--replay", Path("run.rec")},
                    out3, err3),
            0)
      << err3.str();
  std::ifstream log(Path("data2") + "/sunkiss.log");
  std::string logText((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logText.find("the replay begins on level 3, its recording began on level 1"), std::string::npos)
      << logText;
}

TEST_F(RecordReplay, ARecordingThatCannotBePlayedIsRefusedInOneLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // after "sunkiss: <file>:"
  };
  const std::string head = "sunkiss-recording 1\nseed 3\nsize 540 960\n";
  const Case cases[] = {
      {"not a recording", "1.0 tap 10 10\n", "1: not an input recording"},
      {"a newer format", "sunkiss-recording 2\n", "1: recording format 2 is not known"},
      {"an unknown event", head + "1 step 0.02\n4 jump 0\n", "5: unknown event 'jump'"},
      {"frames going back", head + "1 step 0.02\n9 up 0\n4 up 0\n", "6: frame 4 comes after frame 9"},
      {"a bad number", head + "1 step 0.02\n2 down 0 1x 5\n", "5: expected 'FRAME down ID X Y'"},
      {"a negative step", head + "1 step -1\n", "4: expected 'FRAME step SECONDS' with SECONDS >= 0"},
      {"an event before any step", head + "1 key R\n", "4: frame 1 has an event before the first step line"},
      {"a frame before the header", "sunkiss-recording 1\n1 step 0.02\n", "2: the 'seed' line must come before"},
      {"a line after the end", head + "1 step 0.02\nend 5\n6 up 0\n", "6: nothing may follow the end line"},
      {"cut off in a line", head + "1 step 0.02\n7 mo", "5: unknown event 'mo'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Script(c.text, "bad.rec");
    const RunOutcome r = Run({"--replay", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("sunkiss: " + file + ":" + c.error, 0), 0u) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(DataDir())) << "nothing was written for a refused recording";
  // A replay plays its recording alone, and a recording is never written over a file the run keeps.
  const std::string good = Script(head + "1 step 0.02\nend 3\n", "good.rec");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--replay", good, "--autoplay"}, {"--replay", good, "--script", good},
        {"--replay", good, "--record", good}, {"--record", Path("t.jsonl"), "--trace", Path("t.jsonl")}}) {
    const RunOutcome r = Run(args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
}

}  // namespace
}  // namespace sk::test
