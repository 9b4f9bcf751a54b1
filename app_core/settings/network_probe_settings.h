// Where and how the connectivity monitor probes: a host that is expected to answer whenever the internet
// is reachable, the probe's method and its time limit. Kept in the settings asset so a project (or a test,
// on loopback) can point it elsewhere.
#pragma once

#include "engine/net/echo_probe.h"
#include "engine/serial/reflect.h"

#include <string>

namespace sk {

struct NetworkProbeSettings {
  std::string host = "one.one.one.one";
  EchoMethod method = EchoMethod::Auto;  // ICMP where the system allows it, else TCP to tcpPort
  int tcpPort = 443;
  // An echo unanswered for this long counts as no connection.
  float timeoutSeconds = 5.0f;
  // Game seconds between the end of one probe and the start of the next.
  float intervalSeconds = 1.0f;

  void Reflect(FieldVisitor& v) {
    v.Field("host", host);
    v.Field("method", method);
    v.Field("tcpPort", tcpPort);
    v.Field("timeoutSeconds", timeoutSeconds);
    v.Field("intervalSeconds", intervalSeconds);
  }
};

}  // namespace sk

SK_ENUM(sk::EchoMethod, Auto, Icmp, Tcp)
