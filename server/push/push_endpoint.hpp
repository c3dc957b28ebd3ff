#pragma once
// A subscription's endpoint address, and the one request made to it: an
// HTTP/1.1 POST whose answer's status is all that is read.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "push/stop_flag.hpp"

namespace qv::push {

struct Endpoint {
  bool tls = true;
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string target;            // path and query, "/" at least
  bool loopbackAllowed = false;  // the local trial mode: a test receiver on this machine

  // https URLs; in the trial mode (`allowLoopback`) also http ones to a
  // loopback host.
  static std::optional<Endpoint> parse(std::string_view url, bool allowLoopback);
  // "https://host[:port]": the VAPID audience.
  std::string origin() const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// The answer's status, or 0 when none came (no public address, no
// connection, TLS refused, time-out, stop, garbled answer); `problem` then says why.
struct PostOutcome {
  int status = 0;
  std::string problem;
};

// Connects only to resolved addresses that may receive a push, to the very
// address that was checked, and follows no redirect. `timeout` bounds the
// whole request, lookup to answer, however slowly the other side trickles;
// raising `stop` abandons it.
PostOutcome postTo(const Endpoint& to, const Headers& headers, std::string_view body, std::chrono::milliseconds timeout,
                   const StopFlag& stop);

}  // namespace qv::push
