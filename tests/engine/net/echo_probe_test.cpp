// Name resolution and the reachability probe, on loopback only: results arrive through polling while the
// calling thread goes on; a listening port answers, a closed or silent one fails with its reason; ICMP is
// used exactly where the system allows unprivileged echoes.
#include "engine/net/echo_probe.h"
#include "engine/net/host_lookup.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace sk {
namespace {

// Polls as a frame loop would, one poll per "frame" of 1 ms, for at most ten seconds.
template <class Poll>
int PollUntilFinished(Poll poll) {
  int frames = 0;
  while (!IsFinished(poll()) && frames < 10000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++frames;
  }
  return frames;
}

// A TCP socket on 127.0.0.1 with a kernel-chosen port; listening unless asked not to.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening, int backlog = 16) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (listening) { EXPECT_EQ(listen(fd_, backlog), 0); }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) close(fd_);
  }
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(HostLookup, ResolvesLoopbackNamesWithoutBlockingTheCaller) {
  struct Case {
    const char* host;
    std::vector<std::string> acceptable;  // at least one of them must be among the addresses
  };
  const Case cases[] = {
      {"127.0.0.1", {"127.0.0.1"}},
      {"localhost", {"127.0.0.1", "::1"}},
      {"::1", {"::1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    HostLookup lookup(c.host);
    EXPECT_EQ(lookup.State(), NetRequestState::Pending) << "Start hands the work over and returns";
    PollUntilFinished([&] { return lookup.Poll(); });
    ASSERT_EQ(lookup.State(), NetRequestState::Succeeded) << lookup.Error();
    const auto& got = lookup.Addresses();
    EXPECT_TRUE(std::any_of(c.acceptable.begin(), c.acceptable.end(),
                            [&](const std::string& a) { return std::count(got.begin(), got.end(), a) == 1; }));
  }
  HostLookup none("");
  PollUntilFinished([&] { return none.Poll(); });
  EXPECT_EQ(none.State(), NetRequestState::Failed);
  EXPECT_FALSE(none.Error().empty());
}

TEST(EchoProbe, TcpReachesAListeningPortAndFailsOnAClosedOne) {
  LoopbackPort open(true);
  LoopbackPort closed(false);  // bound but not listening: connections are refused
  struct Case {
    uint16_t port;
    bool reachable;
    const char* errorPart;
  };
  const Case cases[] = {{open.Port(), true, ""}, {closed.Port(), false, "refused"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EchoProbe probe("127.0.0.1", {EchoMethod::Tcp, c.port, 5.0});
    PollUntilFinished([&] { return probe.Poll().state; });
    const EchoStatus& s = probe.Status();
    ASSERT_TRUE(s.Done());
    EXPECT_EQ(s.Succeeded(), c.reachable) << s.error;
    EXPECT_EQ(s.method, EchoMethod::Tcp);
    EXPECT_EQ(s.address, "127.0.0.1");
    if (c.reachable) {
      EXPECT_GE(s.replyMs, 0.0);
      EXPECT_TRUE(s.error.empty());
    } else {
      EXPECT_EQ(s.replyMs, -1.0);
      EXPECT_NE(s.error.find(c.errorPart), std::string::npos) << s.error;
    }
  }
}

TEST(EchoProbe, IcmpIsUsedExactlyWhereTheSystemAllowsIt) {
  LoopbackPort open(true);
  const bool allowed = EchoProbe::IcmpAllowed();
  EchoProbe automatic("localhost", {EchoMethod::Auto, open.Port(), 5.0});
  EchoProbe icmpOnly("127.0.0.1", {EchoMethod::Icmp, open.Port(), 5.0});
  PollUntilFinished([&] { return automatic.Poll().state; });
  PollUntilFinished([&] { return icmpOnly.Poll().state; });

  EXPECT_TRUE(automatic.Status().Succeeded()) << automatic.Status().error;
  EXPECT_EQ(automatic.Status().method, allowed ? EchoMethod::Icmp : EchoMethod::Tcp);
  if (allowed) {
    EXPECT_TRUE(icmpOnly.Status().Succeeded()) << icmpOnly.Status().error;
    EXPECT_GE(icmpOnly.Status().replyMs, 0.0);
  } else {
    EXPECT_EQ(icmpOnly.Status().state, NetRequestState::Failed);
    EXPECT_NE(icmpOnly.Status().error.find("not allowed"), std::string::npos) << icmpOnly.Status().error;
  }
}

TEST(EchoProbe, SilenceEndsInAFailureAtTheTimeout) {
  // A listener whose queue is full drops new connection attempts without an answer.
  LoopbackPort full(true, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(full.Port());
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EchoProbe probe("127.0.0.1", {EchoMethod::Tcp, full.Port(), 0.3});
  PollUntilFinished([&] { return probe.Poll().state; });
  EXPECT_EQ(probe.Status().state, NetRequestState::Failed);
  EXPECT_NE(probe.Status().error.find("no answer"), std::string::npos) << probe.Status().error;

  // Dropping a probe that is still waiting neither blocks nor crashes; its worker ends by itself.
  { EchoProbe abandoned("127.0.0.1", {EchoMethod::Tcp, full.Port(), 30.0}); }
  for (int fd : fillers) close(fd);
}

TEST(EchoProbe, AnEmptyHostFailsAtOnce) {
  EchoProbe probe("");
  EXPECT_EQ(probe.Poll().state, NetRequestState::Failed);
  EXPECT_FALSE(probe.Status().error.empty());
}

}  // namespace
}  // namespace sk
