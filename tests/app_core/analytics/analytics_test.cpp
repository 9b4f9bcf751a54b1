// Analytics: one game-start event per run whichever manager asks, a progression event per level call
// named by the 1-based level, each followed by its log line; the start-up service sends game start before
// it asks the social service and reports loaded only once that service is ready, retrying at once on a
// failure.
#include "app_core/analytics/analytics_initializer.h"
#include "app_core/analytics/analytics_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <functional>
#include <sstream>

namespace sk {
namespace {

// The fixture passes addresses of its own members to static setters, so TearDown has to take them
// back before the members die. Declaration order matters as well: the log writes into the
// temporary folder and both clients write through the log. C++ destroys members in reverse, so the
// clients go first and the engine last.
class AnalyticsTest : public ::testing::Test {
 protected:
  // The once-per-run state is static and outlives a test, so it is reset before anything else.
  // Without that, the first test to send a game start would silence the later ones. A failed
  // assertion here makes gtest skip the test body, so no test runs against a client that did not
  // initialize.
  void SetUp() override {
    AnalyticsManager::ResetForNewRun();
    log.SetClock([] { return 1.0; });
    ASSERT_TRUE(client.Initialize());
    AnalyticsManager::SetClient(&client);
    AnalyticsInitializer::SetSocialClient(&social);
  }
  // The pointers are cleared while the clients still exist, because the static holders would
  // otherwise keep addresses of destroyed members until the next SetUp.
  void TearDown() override {
    AnalyticsManager::SetClient(nullptr);
    AnalyticsInitializer::SetSocialClient(nullptr);
    AnalyticsManager::ResetForNewRun();
  }
  // The events written, as "design game_start" or "Start level_1".
  std::vector<std::string> Events() {
    // The file is read from its start at every call, so the result is everything written so far in
    // order of writing, not just what came since the last call.
    std::vector<std::string> out;
    std::istringstream in(test::ReadFile(dir.File("analytics.jsonl")));
    for (std::string line; std::getline(in, line);) {
      // A malformed line makes parse throw and so fails the test instead of being skipped. Event
      // kinds other than the three below add nothing to the result.
      auto j = nlohmann::json::parse(line);
      if (j["event"] == "design") out.push_back("design " + j["id"].get<std::string>());
      if (j["event"] == "progression") out.push_back(j["status"].get<std::string>() + " " + j["name"].get<std::string>());
      if (j["event"] == "social") out.push_back("social " + j["id"].get<std::string>());
    }
    return out;
  }
  static std::vector<std::string> Texts(const LogCapture& capture, LogLevel level) {
    std::vector<std::string> out;
    for (const LogLine& l : capture.Lines())
      if (l.level == level) out.push_back(l.text);
    return out;
  }
  AnalyticsManager* MakeManager(const char* name = "AnalyticsManager") {
    return engine.CreateObject(name)->AddComponent<AnalyticsManager>();
  }

  Engine engine;
  test::TempFolder dir;
  EventLog log{dir.File("analytics.jsonl")};
  AnalyticsClient client{log};
  SocialClient social{log};
};

TEST_F(AnalyticsTest, GameStartIsSentOncePerRunWhicheverManagerAsks) {
  LogCapture capture;
  AnalyticsManager* first = MakeManager();
  first->AnalyticsSendGameStart();
  first->AnalyticsSendGameStart();
  // The second engine has its own scenes and its own manager object, so a "sent" flag kept in the
  // manager would let this third call through. One event and one log line for three calls show
  // that the guard belongs to the run.
  Engine other;  // a later pass through the start-up, with a manager of its own
  auto* later = other.CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
  later->AnalyticsSendGameStart();
  EXPECT_EQ(Events(), (std::vector<std::string>{"design game_start"}));
  EXPECT_EQ(Texts(capture, LogLevel::Info), (std::vector<std::string>{"*** Analytics ->  game_start"}));
}

TEST_F(AnalyticsTest, LevelEventsAreNamedByTheOneBasedLevelAndEachIsLogged) {
  struct Case {
    std::function<void(AnalyticsManager&)> send;
    const char* event;
    const char* line;
  };
  // Callers pass a 0-based level and the name adds one, so 3 becomes level_4. The same fail is
  // listed twice to show that repeats are kept. INT_MAX must give 2147483648, which does not fit a
  // 32-bit int, so the addition has to happen in a wider type.
  const Case cases[] = {
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelStart(0); }, "Start level_1", "*** Analytics ->  Start level_1"},
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelComplete(3); }, "Complete level_4",
       "*** Analytics ->  Complete level_4"},
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelFail(3); }, "Fail level_4", "*** Analytics ->  Fail level_4"},
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelFail(3); }, "Fail level_4", "*** Analytics ->  Fail level_4"},
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelStart(9); }, "Start level_10", "*** Analytics ->  Start level_10"},
      {[](AnalyticsManager& m) { m.AnalyticsSendLevelStart(INT_MAX); }, "Start level_2147483648",
       "*** Analytics ->  Start level_2147483648"},
  };
  AnalyticsManager* m = MakeManager();
  std::vector<std::string> events, lines;
  LogCapture capture;
  // One manager sends all the cases in turn while the expected lists grow beside it, so the
  // comparisons after the loop check order and number as well as text.
  for (const Case& c : cases) {
    c.send(*m);
    events.push_back(c.event);
    lines.push_back(c.line);
  }
  EXPECT_EQ(Events(), events) << "level events are never de-duplicated";
  EXPECT_EQ(Texts(capture, LogLevel::Info), lines);
}

TEST_F(AnalyticsTest, ASecondManagerGoesAtTheEndOfTheFrame) {
  AnalyticsManager* first = MakeManager();
  // Held through a Ref because the object is destroyed during the test. The Ref turns false at
  // that moment, where a raw pointer would dangle.
  Ref<AnalyticsManager> second = MakeManager("Second");
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  // Removal is deferred: the duplicate still exists after its creation, although it never became
  // the instance, and goes when the frame runs.
  EXPECT_TRUE(second);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(second);
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  EXPECT_EQ(first->GetObject().GetScene(), &engine.PersistentScene());
}

class AnalyticsInitializerTest : public AnalyticsTest {
 protected:
  // The base set-up comes first because it registers the social client. Attaching that client to
  // the engine lets its answers arrive as frames run. Both templates stay detached from any scene,
  // and the service's prefab reference points into managerTemplate, which is why the fixture owns
  // both for the whole test.
  void SetUp() override {
    AnalyticsTest::SetUp();
    social.AttachTo(engine);
    managerTemplate = SceneObject::CreateDetached("AnalyticsManager");
    serviceTemplate = SceneObject::CreateDetached("AnalyticsInitializer");
    auto* service = serviceTemplate->AddComponent<AnalyticsInitializer>();
    service->_controllerPrefab = TemplateComponent<AnalyticsManager>(managerTemplate->AddComponent<AnalyticsManager>());
  }
  // Copies the template's component together with its object and starts the copy, so a test can
  // call this twice and get two independent services from one template.
  AnalyticsInitializer* StartService() {
    auto* s = Instantiate(*serviceTemplate->GetComponent<AnalyticsInitializer>());
    s->StartLoad(*s);
    return s;
  }
  std::unique_ptr<SceneObject> managerTemplate, serviceTemplate;
};

TEST_F(AnalyticsInitializerTest, GameStartGoesOutBeforeTheSocialServiceIsAskedAndRetriesUntilReady) {
  social.FailFirstInitializations(1);
  LogCapture capture;
  AnalyticsInitializer* s = StartService();
  // No frame has run yet, so the game start and the first social attempt both happened inside
  // StartLoad itself.
  EXPECT_EQ(Events(), (std::vector<std::string>{"design game_start"}));
  EXPECT_EQ(social.Attempts(), 1);
  EXPECT_FALSE(s->IsLoaded());
  ASSERT_NE(AnalyticsManager::Instance(), nullptr);
  EXPECT_EQ(AnalyticsManager::Instance()->GetObject().GetScene(), &engine.PersistentScene());
  // The loop is capped at five frames, so a service that never gets ready fails the next
  // expectation instead of hanging the test.
  for (int i = 0; i < 5 && !s->IsLoaded(); ++i) engine.Frame(1.0 / 60);
  EXPECT_TRUE(s->IsLoaded());
  EXPECT_EQ(social.Attempts(), 2);
  EXPECT_EQ(Events(), (std::vector<std::string>{"design game_start", "social activate_app"}));
  EXPECT_EQ(Texts(capture, LogLevel::Error).size(), 1u);
  std::vector<std::string> info = Texts(capture, LogLevel::Info);
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0], "*** Analytics ->  game_start");
  EXPECT_EQ(info[1], "Analytics Initializer -> Init");
  EXPECT_NE(info[2].find("ready"), std::string::npos);
}

TEST_F(AnalyticsInitializerTest, ASecondStartInTheSameRunMakesAManagerThatGoesAndSendsNothing) {
  AnalyticsInitializer* s = StartService();
  AnalyticsManager* first = AnalyticsManager::Instance();
  for (int i = 0; i < 5 && !s->IsLoaded(); ++i) engine.Frame(1.0 / 60);
  StartService();
  // The second manager is removed at the end of a frame, so the count of one below holds only
  // after this one has run.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(AnalyticsManager::Instance(), first);
  EXPECT_EQ(engine.FindObjectsOfType<AnalyticsManager>().size(), 1u);
  std::vector<std::string> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "design game_start"), 1);
}

TEST_F(AnalyticsInitializerTest, AServiceGoneBeforeTheAnswerIsNotCalledBack) {
  AnalyticsInitializer* s = StartService();
  // The service goes while its social request is still open. The two frames give the answer time
  // to arrive, and a pending count of zero shows that the request was settled although nobody was
  // left to hear it.
  engine.DestroyNow(&s->GetObject());
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(social.PendingCount(), 0u);
}

}  // namespace
}  // namespace sk
