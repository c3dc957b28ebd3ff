#pragma once
// A subscription's endpoint address, and the one request made to it: an
// HTTP/1.1 POST whose answer's status is all that is read.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::push {

struct Endpoint {
  bool tls = true;
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string target;  // path and query, "/" at least

  // https URLs; http ones only when `allowLoopbackHttp` and the host is a
  // loopback address literal (a local test receiver).
  static std::optional<Endpoint> parse(std::string_view url, bool allowLoopbackHttp);
  // "https://host[:port]": the VAPID audience.
  std::string origin() const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// The answer's status, or 0 when none came (no connection, TLS refused,
// time-out, garbled answer); `problem` then says why.
struct PostOutcome {
  int status = 0;
  std::string problem;
};

PostOutcome postTo(const Endpoint& to, const Headers& headers, std::string_view body, std::chrono::seconds timeout);

}  // namespace qv::push
