// The operating system's side of the echo probe: name resolution, ICMP and TCP sockets, and the worker
// thread that runs them.
#include "engine/net/echo_worker.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace sk {
namespace {

using Clock = detail::EchoClock;
constexpr int kSliceMs = 20;  // how often a worker looks at its cancel flag

// Owns one descriptor, so the early returns below cannot leak a socket. Copying is deleted because
// two owners would close the same number twice; -1 stands for a failed socket() and is left alone.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string Errno(int e) { return std::strerror(e); }

// Sums the data as big-endian 16-bit words, folds the carries back into the low 16 bits and
// returns the complement. The bytes 08 00 00 01 sum to 0x0801 and give 0xf7fe. The packet's
// checksum field must still be zero when this runs.
uint16_t Checksum(const uint8_t* data, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (n & 1) sum += static_cast<uint32_t>(data[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

int IcmpProtocol(int family) { return family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP}; }

}  // namespace


namespace {

// Waits for the event on the socket until the deadline or a cancel; 1 ready, 0 timed out, -1 cancelled.
int WaitFor(int fd, short events, const std::atomic<bool>& cancelled, Clock::time_point deadline) {
  while (!cancelled) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The cast drops fractions, so less than a whole millisecond left counts as timed out.
    if (left <= 0) return 0;
    pollfd p{fd, events, 0};
    // With 50 ms left the polls last at most 20, 20 and 10 ms, so a cancel is noticed after about
    // one slice rather than at the deadline.
    int rc = poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (rc > 0) return 1;
    if (rc < 0 && errno != EINTR) return 1;  // the following call reports the error
  }
  return -1;
}

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Sends a single request and waits for its own reply; each way out calls Finish once.
void RunIcmp(detail::EchoShared& sh, int fd, const sockaddr_storage& to, socklen_t toLen,
             const std::string& address) {
  // Shared by the workers of the whole process, hence atomic; after 65535 it wraps to 0.
  static std::atomic<uint16_t> nextSeq{1};
  const bool v6 = to.ss_family == AF_INET6;
  const uint16_t seq = nextSeq++;
  uint8_t packet[8 + 16] = {};
  packet[0] = v6 ? 128 : 8;  // echo request
  // High byte first: sequence 258 is stored as 1, 2, and the reply check below puts it together
  // the same way.
  packet[6] = static_cast<uint8_t>(seq >> 8);
  packet[7] = static_cast<uint8_t>(seq);
  // Fifteen characters and the terminating zero fill exactly the 16 bytes after the header.
  std::memcpy(packet + 8, "sk echo probe 1", 16);
  // The kernel sets the identifier (and, for IPv6, the checksum) of a ping socket's packets; the IPv4
  // checksum is filled in for systems that leave it to us.
  if (!v6) {
    // Must come after the sequence and payload are written, since the sum covers them.
    uint16_t c = Checksum(packet, sizeof packet);
    packet[2] = static_cast<uint8_t>(c >> 8);
    packet[3] = static_cast<uint8_t>(c);
  }
  auto t0 = Clock::now();
  if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), toLen) < 0)
    return sh.Finish(false, 0, "echo to " + address + " cannot be sent: " + Errno(errno));
  for (;;) {
    int w = WaitFor(fd, POLLIN, sh.cancelled, sh.deadline);
    if (w <= 0) return sh.Finish(false, 0, w == 0 ? "no echo reply from " + address : "cancelled");
    uint8_t reply[1500];
    ssize_t n = recv(fd, reply, sizeof reply, 0);
    if (n < 0) {
      // A wake-up without a datagram, or a signal, goes back to WaitFor, which still holds the
      // original deadline.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return sh.Finish(false, 0, "echo to " + address + " failed: " + Errno(errno));
    }
    const uint8_t replyType = v6 ? 129 : 0;
    // Anything too short, of another type or with another sequence number is skipped and the wait
    // goes on. The offsets take the reply to begin at the ICMP header.
    if (n >= 8 && reply[0] == replyType && (reply[6] << 8 | reply[7]) == seq) return sh.Finish(true, MsSince(t0), {});
  }
}

// Times the TCP handshake alone; no data is sent. A refused connection is reported as a failure,
// not as an answer.
void RunTcp(detail::EchoShared& sh, int fd, const sockaddr_storage& to, socklen_t toLen, const std::string& address,
            uint16_t port) {
  const std::string where = address + " port " + std::to_string(port);
  auto t0 = Clock::now();
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), toLen) == 0) return sh.Finish(true, MsSince(t0), {});
  // On a non-blocking socket EINPROGRESS means the handshake has begun; any other error is final.
  if (errno != EINPROGRESS) return sh.Finish(false, 0, "connection to " + where + " failed: " + Errno(errno));
  int w = WaitFor(fd, POLLOUT, sh.cancelled, sh.deadline);
  if (w <= 0) return sh.Finish(false, 0, w == 0 ? "no answer from " + where : "cancelled");
  double ms = MsSince(t0);
  int err = 0;
  socklen_t len = sizeof err;
  // Writable means only that the attempt has ended, well or badly; SO_ERROR tells which.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
  if (err) return sh.Finish(false, 0, "connection to " + where + " failed: " + Errno(err));
  sh.Finish(true, ms, {});
}

// Resolves the host, takes its first IPv4 or IPv6 address and tries ICMP unless TCP was asked for.
// TCP is the fallback only when the ICMP socket cannot be opened; an ICMP probe without a reply
// ends as a failure.
void Run(const std::shared_ptr<detail::EchoShared>& shared, const std::string& host, EchoOptions options) {
  detail::EchoShared& sh = *shared;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // This call blocks without looking at the cancel flag or the deadline, which is why the flag is
  // checked once the address is known.
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) return sh.Finish(false, 0, "cannot resolve '" + host + "': " + gai_strerror(rc));
  addrinfo* first = list;
  while (first && first->ai_family != AF_INET && first->ai_family != AF_INET6) first = first->ai_next;
  if (!first) {
    freeaddrinfo(list);
    return sh.Finish(false, 0, "'" + host + "' has no address");
  }
  sockaddr_storage to{};
  socklen_t toLen = static_cast<socklen_t>(first->ai_addrlen);
  // Copied out because freeaddrinfo releases the address along with the list.
  std::memcpy(&to, first->ai_addr, toLen);
  freeaddrinfo(list);
  const int family = to.ss_family;
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in&>(to).sin_addr)
                                      : static_cast<const void*>(&reinterpret_cast<sockaddr_in6&>(to).sin6_addr);
  inet_ntop(family, raw, text, sizeof text);
  const std::string address = text;
  if (sh.cancelled) return sh.Finish(false, 0, "cancelled");

  if (options.method != EchoMethod::Tcp) {
    Fd fd(socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IcmpProtocol(family)));
    if (fd.fd >= 0) {
      // Published before the wait, so a caller polling the status already sees the method and
      // address in use.
      sh.Set([&](EchoStatus& s) {
        s.method = EchoMethod::Icmp;
        s.address = address;
      });
      return RunIcmp(sh, fd.fd, to, toLen, address);
    }
    if (options.method == EchoMethod::Icmp)
      return sh.Finish(false, 0, "ICMP echo is not allowed here: " + Errno(errno));
  }
  sh.Set([&](EchoStatus& s) {
    s.method = EchoMethod::Tcp;
    s.address = address;
  });
  // The lookup was given no service, so the port is filled in here, in network byte order.
  if (family == AF_INET) reinterpret_cast<sockaddr_in&>(to).sin_port = htons(options.tcpPort);
  else reinterpret_cast<sockaddr_in6&>(to).sin6_port = htons(options.tcpPort);
  Fd fd(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) return sh.Finish(false, 0, "cannot open a TCP socket: " + Errno(errno));
  RunTcp(sh, fd.fd, to, toLen, address, options.tcpPort);
}

}  // namespace

namespace detail {

// Finds out by opening an IPv4 ping socket and closing it again; nothing is sent.
bool IcmpEchoAllowed() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool StartEchoWorker(const std::shared_ptr<EchoShared>& shared, const std::string& host, const EchoOptions& options,
                     std::string& error) {
  // The job captures copies: the shared state stays alive while it runs, and host and options do
  // not depend on the caller's references.
  return StartNetWorker([shared, host, options] { Run(shared, host, options); }, error);
}

}  // namespace detail
}  // namespace sk
