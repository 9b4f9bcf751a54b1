// The social client: completions arrive on the main thread in a later frame than the one that asked, the test
// switch fails exactly the first N initialisations, and app activation is one line in the shared event log.
#include "engine/services/social_client.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/analytics_client.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sk {
namespace {

using test::ReadFile;
using test::TempFolder;

constexpr double kFrame = 1.0 / 60;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SocialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    log.SetClock([] { return 4.0; });
  }
  void TearDown() override { Log::SetStderr(true); }

  TempFolder dir;
  std::string path = dir.File("analytics.jsonl");
  EventLog log{path};
  Engine engine;
};

TEST_F(SocialTest, CompletionComesAtTheEndOfTheNextFrameOnTheMainThread) {
  SocialClient client(log);
  client.AttachTo(engine);
  const auto mainThread = std::this_thread::get_id();
  std::vector<uint64_t> deliveredAt;
  bool initialisedInCallback = false;
  engine.Frame(kFrame);  // frame 1 asks
  client.Initialize([&] {
    deliveredAt.push_back(engine.GetTime().frameCount);
    initialisedInCallback = client.IsInitialized();
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
  });
  EXPECT_FALSE(client.IsInitialized());
  EXPECT_TRUE(deliveredAt.empty()) << "never inside the call that asks";
  engine.Frame(kFrame);
  EXPECT_EQ(deliveredAt, std::vector<uint64_t>{2});
  EXPECT_TRUE(initialisedInCallback);
  engine.Frame(kFrame);
  EXPECT_EQ(deliveredAt.size(), 1u) << "once";
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(SocialTest, AskingDuringAFrameIsAnsweredInALaterOne) {
  // A behaviour asking from its frame call: the same frame's end must not answer it.
  SocialClient client(log);
  client.AttachTo(engine);
  uint64_t askedIn = 0, answeredIn = 0;
  int hook = engine.AddHook(FrameStage::Animators, [&] {
    if (askedIn) return;
    askedIn = engine.GetTime().frameCount;
    client.Initialize([&] { answeredIn = engine.GetTime().frameCount; });
  });
  for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
  engine.RemoveHook(hook);
  EXPECT_EQ(askedIn, 1u);
  EXPECT_EQ(answeredIn, 2u);
}

TEST_F(SocialTest, TheTestSwitchFailsTheFirstNAndRetriesFromTheCallbackWork) {
  struct Case {
    int failures;
    int attempts;  // until one succeeds
  };
  const Case cases[] = {{0, 1}, {1, 2}, {3, 4}, {-2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    SocialClient client(log);
    client.AttachTo(engine);
    client.FailFirstInitializations(c.failures);
    std::vector<bool> results;
    std::function<void()> ask = [&] {
      client.Initialize([&] {
        results.push_back(client.IsInitialized());
        if (!client.IsInitialized()) ask();  // the start-up service retries at once
      });
    };
    ask();
    for (int f = 0; f < 10; ++f) engine.Frame(kFrame);
    std::vector<bool> expected(static_cast<size_t>(c.attempts), false);
    expected.back() = true;
    EXPECT_EQ(results, expected);
    EXPECT_EQ(client.Attempts(), c.attempts);
    EXPECT_TRUE(client.IsInitialized());
  }
}

TEST_F(SocialTest, AnUnattachedClientIsAnsweredByTheRunningEngine) {
  SocialClient client(log);
  int calls = 0;
  client.Initialize([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  engine.Frame(kFrame);
  EXPECT_EQ(calls, 1);
}

TEST_F(SocialTest, WithoutAnEngineUpdateByHandAnswersTheAsksBeforeThePreviousUpdate) {
  std::unique_ptr<SocialClient> client;
  {
    Engine gone;
    client = std::make_unique<SocialClient>(log);
    client->AttachTo(gone);
    client->Initialize([] {});
    EXPECT_EQ(client->PendingCount(), 1u);
  }  // the engine goes first; the client must not reach for it
  // The fixture's engine is current again, but the client is not attached to it: Update by hand.
  client->Detach();
  int calls = 0;
  client->Update();
  EXPECT_EQ(client->PendingCount(), 0u) << "asked before this update";
  client->Initialize([&] { ++calls; });  // attaches to the running engine
  engine.Frame(kFrame);
  EXPECT_EQ(calls, 1);
}

TEST_F(SocialTest, AClientGoneBeforeItsEngineLeavesNoHookBehind) {
  int calls = 0;
  {
    SocialClient client(log);
    client.AttachTo(engine);
    client.Initialize([&] { ++calls; });
  }
  engine.Frame(kFrame);  // would reach a freed client if its hook stayed
  EXPECT_EQ(calls, 0);
}

TEST_F(SocialTest, AppActivationIsALineInTheSameLogAsAnalytics) {
  SocialClient social(log);
  AnalyticsClient analytics(log);
  ASSERT_TRUE(analytics.Initialize());
  LogCapture capture;
  EXPECT_FALSE(social.ActivateApp()) << "not initialised yet";
  EXPECT_TRUE(capture.Contains("before the social client was initialised", LogLevel::Error));
  analytics.DesignEvent("game_start");
  social.Initialize([&] { EXPECT_TRUE(social.ActivateApp()); });
  engine.Frame(kFrame);
  EXPECT_EQ(Lines(path), (std::vector<std::string>{R"({"time":4.0, "event":"design", "id":"game_start"})",
                                                   R"({"time":4.0, "event":"social", "id":"activate_app"})"}));
}

TEST_F(SocialTest, ACallbackThatThrowsIsReportedAndTheOthersStillRun) {
  SocialClient client(log);
  LogCapture capture;
  int calls = 0;
  client.Initialize([] { throw std::runtime_error("boom"); });
  client.Initialize([&] { ++calls; });
  engine.Frame(kFrame);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(capture.Contains("initialisation callback threw: boom", LogLevel::Error));
}

}  // namespace
}  // namespace sk
