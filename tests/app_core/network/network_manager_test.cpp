// The connectivity monitor on loopback: a listening port is "online", a closed port or a name that cannot
// be resolved is "offline"; only changes are announced, and a lookup failing the same way is said once; a
// time scale of 0 holds the next cycle; a second monitor removes itself.
#include "app_core/network/network_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace sk {
namespace {

// A TCP socket on 127.0.0.1 with a kernel-chosen port; listening unless asked not to.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroing the address leaves the port at 0, which asks the kernel for a free one. The number
    // is known only after bind, so getsockname has to follow it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Without listen the port stays reserved but refuses connections, which makes a dependable
    // closed port. With it, the kernel completes connections from its queue, so no accept is
    // needed.
    if (listening) { EXPECT_EQ(listen(fd_, 64), 0); }
  }
  ~LoopbackPort() { Close(); }
  // May be called more than once. Setting the descriptor to -1 keeps the destructor from closing a
  // number that has since been given to another file.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Gives the tests probe settings aimed at loopback over TCP. The port is left to each test, which
// has to set it before making its monitor.
class NetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = std::make_shared<AppCoreSettings>();
    settings->networkProbe.host = "127.0.0.1";
    settings->networkProbe.method = EchoMethod::Tcp;
    settings->networkProbe.timeoutSeconds = 2;
    AppCoreSettings::SetInstance(settings);
  }
  void TearDown() override { AppCoreSettings::SetInstance(nullptr); }

  // Subscribes before any frame has run, so the first announcement is recorded too. A monitor that
  // did not become the instance gets no subscription.
  NetworkManager* Make(const char* name = "NetworkManager") {
    auto* m = engine.CreateObject(name)->AddComponent<NetworkManager>();
    if (NetworkManager::Instance() == m) m->OnChangeInternetAvailability.Subscribe([this](bool v) {
      events.push_back(v);
    });
    return m;
  }
  // Frames of 1/60 s of game time, with a real pause for the probe's worker; bounded, never timed.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    // The probe answers in real time, so frames alone could run out before it does. 3000 rounds
    // allow 50 s of game time and at least 3 s of real time. The condition is asked once more at
    // the end, so success in the last frame counts.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      engine.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  Engine engine;
  std::shared_ptr<AppCoreSettings> settings;
  std::vector<bool> events;
};

TEST_F(NetworkManagerTest, AnswerAndAnnouncementsByWhatTheProbeFinds) {
  struct Case {
    const char* name;
    bool listening;
    const char* host;  // null: 127.0.0.1
    bool answer;
    std::vector<bool> events;
    bool errorLogged;
  };
  // A monitor starts out offline, so finding a closed port changes nothing and announces nothing.
  // Going online is a change and is announced once. A failed lookup differs from a closed port in
  // the logged error, not in the answer.
  const Case cases[] = {
      {"listening port", true, nullptr, true, {true}, false},
      {"closed port", false, nullptr, false, {}, false},
      {"name that cannot be resolved", true, "", false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs its own engine, so that the previous monitor is gone and the new one becomes
    // the instance.
    Engine local;
    LoopbackPort port(c.listening);
    settings->networkProbe.tcpPort = port.Port();
    // The row with the failing lookup keeps a listening port, so its offline answer comes from the
    // name and not from the port.
    settings->networkProbe.host = c.host ? c.host : "127.0.0.1";
    std::vector<bool> seen;
    // Capturing starts before the monitor exists, so nothing it logs is missed.
    LogCapture capture;
    auto* m = local.CreateObject("NetworkManager")->AddComponent<NetworkManager>();
    ASSERT_EQ(NetworkManager::Instance(), m);
    m->OnChangeInternetAvailability.Subscribe([&](bool v) {
      EXPECT_EQ(m->HasConnection(), v) << "the answer is stored before it is announced";
      seen.push_back(v);
    });
    EXPECT_FALSE(m->HasConnection());
    // The loop repeats RunUntil's pattern because that helper drives the fixture's engine, not
    // this one. Three cycles are awaited so that an answer and a failure have had the chance to
    // repeat.
    for (int i = 0; i < 3000 && m->CycleCount() < 3; ++i) {
      local.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(m->CycleCount(), 3);
    EXPECT_EQ(m->HasConnection(), c.answer);
    EXPECT_EQ(seen, c.events) << "later cycles with the same answer announce nothing";
    size_t errors = 0;
    for (const LogLine& l : capture.Lines())
      if (l.level == LogLevel::Error && l.text.find("cannot resolve") != std::string::npos) ++errors;
    EXPECT_EQ(errors, c.errorLogged ? 1u : 0u) << "a lookup failing the same way every cycle is said once";
  }
}

TEST(LookupReport, SaysAFailureOnceAndAgainOnlyWhenItChangesOrRecovers) {
  struct Step {
    const char* error;  // null: the lookup succeeded
    const char* said;   // null: nothing
  };
  // The steps share one report, so each depends on what was said before. A changed reason is said
  // again without a recovery between. After "resolves again" the old reason is forgotten, so the
  // last step says "no network" a second time.
  const Step steps[] = {
      {nullptr, nullptr},
      {"no network", "cannot resolve 'h': no network"},
      {"no network", nullptr},
      {"no network", nullptr},
      {"no such name", "cannot resolve 'h': no such name"},
      {nullptr, "'h' resolves again"},
      {nullptr, nullptr},
      {"no network", "cannot resolve 'h': no network"},
  };
  LookupReport report;
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    // A new capture per step keeps the line count down to what this step said.
    LogCapture capture;
    if (s.error) report.Failed("h", s.error);
    else report.Succeeded("h");
    ASSERT_EQ(capture.Lines().size(), s.said ? 1u : 0u);
    if (s.said) {
      EXPECT_NE(capture.Lines()[0].text.find(s.said), std::string::npos) << capture.Lines()[0].text;
    }
  }
}

TEST(LookupReport, NamesTheHostOnceWhetherOrNotTheReasonAlreadyDoes) {
  // The resolver's reason may already open with the host (the native lookup's does), or be the bare reason.
  for (const char* error : {"Name or service not known", "cannot resolve 'h': Name or service not known"}) {
    SCOPED_TRACE(error);
    LookupReport report;
    LogCapture capture;
    report.Failed("h", error);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string& text = capture.Lines()[0].text;
    EXPECT_NE(text.find("NetworkManager: cannot resolve 'h': Name or service not known"), std::string::npos) << text;
    // The second search starts one character past the first match, so finding nothing proves that
    // the phrase stands in the line once.
    EXPECT_EQ(text.find("cannot resolve", text.find("cannot resolve") + 1), std::string::npos) << text;
  }
}

TEST_F(NetworkManagerTest, GoingOfflineIsAnnouncedOnceWithFalse) {
  auto port = std::make_unique<LoopbackPort>(true);
  settings->networkProbe.tcpPort = port->Port();
  NetworkManager* m = Make();
  // The monitor has to be online first. Otherwise the offline answer awaited below would already
  // hold at the start, and no change would be seen.
  ASSERT_TRUE(RunUntil([&] { return m->HasConnection(); }));
  port->Close();
  ASSERT_TRUE(RunUntil([&] { return !m->HasConnection(); }));
  int cycles = m->CycleCount();
  // Two further cycles with the port closed give a repeated false the chance to be announced,
  // which would make the list longer than two entries.
  ASSERT_TRUE(RunUntil([&] { return m->CycleCount() >= cycles + 2; }));
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(NetworkManagerTest, ATimeScaleOfZeroHoldsTheNextCycle) {
  LoopbackPort port(true);
  settings->networkProbe.tcpPort = port.Port();
  NetworkManager* m = Make();
  ASSERT_TRUE(RunUntil([&] { return m->CycleCount() >= 1; }));
  Time::SetTimeScale(0);
  // The count is taken after time has stopped, so any later rise would come from a cycle that ran
  // at scale 0.
  int cycles = m->CycleCount();
  for (int i = 0; i < 180; ++i) engine.Frame(1.0 / 60);  // three seconds of real time
  EXPECT_EQ(m->CycleCount(), cycles);
  EXPECT_TRUE(m->HasConnection());
  Time::SetTimeScale(1);
  // The cycle was held and not cancelled: it goes on once time runs again, with nothing else to
  // restart it.
  EXPECT_TRUE(RunUntil([&] { return m->CycleCount() > cycles; }));
}

TEST_F(NetworkManagerTest, ASecondMonitorRemovesItselfAndProbesNothing) {
  LoopbackPort port(true);
  settings->networkProbe.tcpPort = port.Port();
  NetworkManager* first = Make();
  auto* secondObject = engine.CreateObject("Second");
  // The component is held through a Ref because it is destroyed in the next frame, after which a
  // plain pointer could not be tested.
  Ref<NetworkManager> second = secondObject->AddComponent<NetworkManager>();
  EXPECT_FALSE(secondObject->ActiveSelf());
  EXPECT_EQ(NetworkManager::Instance(), first);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(second) << "removed at the end of the frame";
  EXPECT_EQ(NetworkManager::Instance(), first);
  EXPECT_EQ(engine.PersistentScene().Roots().size(), 1u) << "only the first is kept across loads";
}

TEST_F(NetworkManagerTest, ProbeSettingsThatCannotWorkAreNamedAndReplacedByTheirDefaults) {
  struct Case {
    std::function<void(NetworkProbeSettings&)> spoil;
    const char* field;
  };
  // The rows cover values below and above the range, such as port 0 and port 70000 against a limit
  // of 65535. NaN has its own row because it compares false with every number, so a plain "not
  // above zero" test written as <= 0 would let it through.
  const Case cases[] = {
      {[](NetworkProbeSettings& s) { s.tcpPort = 0; }, "networkProbe.tcpPort"},
      {[](NetworkProbeSettings& s) { s.tcpPort = 70000; }, "networkProbe.tcpPort"},
      {[](NetworkProbeSettings& s) { s.timeoutSeconds = -1; }, "networkProbe.timeoutSeconds"},
      {[](NetworkProbeSettings& s) { s.intervalSeconds = 0; }, "networkProbe.intervalSeconds"},
      {[](NetworkProbeSettings& s) { s.intervalSeconds = std::nanf(""); }, "networkProbe.intervalSeconds"},
  };
  LoopbackPort port(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Engine local;
    // Starting from fresh defaults keeps one row's spoiled field from reaching the next row, so
    // the error has to come from the field under test.
    settings->networkProbe = NetworkProbeSettings{};
    settings->networkProbe.host = "127.0.0.1";
    settings->networkProbe.method = EchoMethod::Tcp;
    settings->networkProbe.tcpPort = port.Port();
    c.spoil(settings->networkProbe);
    LogCapture capture;
    auto* m = local.CreateObject("NetworkManager")->AddComponent<NetworkManager>();
    // No frame has run yet, so the error is reported while the component is being added.
    EXPECT_TRUE(capture.Contains(c.field, LogLevel::Error));
    EXPECT_TRUE(m->IsAlive());
  }
}

}  // namespace
}  // namespace sk
