#include "push/push_endpoint.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include "push/address_policy.hpp"

namespace qv::push {

namespace {

bool validPort(const std::string& p) {
  if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(p);
  return n > 0 && n < 65536;
}

bool validHost(const std::string& h) {
  return !h.empty() && std::all_of(h.begin(), h.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

// A socket connected within `timeout`, reads and writes bounded by it too; -1 on failure.
// Each address is judged as resolved and connected to as judged: no second
// lookup a rebinding name server could answer differently.
int connectTo(const Endpoint& to, std::chrono::seconds timeout, std::string& problem) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(to.host.c_str(), to.port.c_str(), &hints, &found) != 0 || !found) {
    problem = "unknown host";
    return -1;
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
  const int waitMs = static_cast<int>(std::chrono::milliseconds(timeout).count());
  bool anyAllowed = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (!mayReceivePush(kindOf(*a->ai_addr), to.loopbackAllowed)) continue;
    anyAllowed = true;
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      rc = poll(&p, 1, waitMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0 ? 0 : -1;
    }
    if (rc == 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      timeval tv{static_cast<time_t>(timeout.count()), 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      return fd;
    }
    close(fd);
  }
  problem = anyAllowed ? "no connection" : "no public address";
  return -1;
}

// The byte stream of one request: plain, or TLS with the host's certificate checked.
class Stream {
 public:
  Stream(int fd, const Endpoint& to, std::string& problem) : fd_(fd) {
    if (!to.tls) return;
    static SSL_CTX* ctx = [] {
      SSL_CTX* c = SSL_CTX_new(TLS_client_method());
      if (c) {
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(c);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
      }
      return c;
    }();
    ssl_ = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1 || SSL_set_tlsext_host_name(ssl_, to.host.c_str()) != 1 ||
        SSL_set1_host(ssl_, to.host.c_str()) != 1 || SSL_connect(ssl_) != 1) {
      problem = "TLS handshake failed";
      ok_ = false;
    }
  }
  ~Stream() {
    if (ssl_) SSL_free(ssl_);
    close(fd_);
  }
  bool ok() const { return ok_; }
  bool writeAll(std::string_view data) {
    while (!data.empty()) {
      long n = ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                    : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  long read(char* buf, size_t size) {
    return ssl_ ? SSL_read(ssl_, buf, static_cast<int>(size)) : ::recv(fd_, buf, size, 0);
  }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool ok_ = true;
};

}  // namespace

std::optional<Endpoint> Endpoint::parse(std::string_view url, bool allowLoopback) {
  Endpoint e;
  e.loopbackAllowed = allowLoopback;
  if (url.rfind("https://", 0) == 0) {
    url.remove_prefix(8);
  } else if (url.rfind("http://", 0) == 0 && allowLoopback) {
    e.tls = false;
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const size_t slash = url.find_first_of("/?#");
  std::string authority(url.substr(0, slash));
  e.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (!e.target.empty() && e.target[0] != '/') e.target.insert(0, "/");
  if (e.target.find('#') != std::string::npos || authority.find('@') != std::string::npos) return std::nullopt;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    e.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return std::nullopt;
    e.port = rest.empty() ? "" : rest.substr(1);
  } else {
    const size_t colon = authority.find(':');
    e.host = authority.substr(0, colon);
    e.port = colon == std::string::npos ? "" : authority.substr(colon + 1);
    if (e.port.find(':') != std::string::npos) return std::nullopt;
  }
  if (e.port.empty()) e.port = e.tls ? "443" : "80";
  if (!validHost(e.host) || !validPort(e.port)) return std::nullopt;
  if (!e.tls && knownKindOf(e.host) != AddressKind::Loopback) return std::nullopt;
  return e;
}

std::string Endpoint::origin() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  std::string out = (tls ? "https://" : "http://") + (ipv6 ? "[" + host + "]" : host);
  if (port != (tls ? "443" : "80")) out += ":" + port;
  return out;
}

PostOutcome postTo(const Endpoint& to, const Headers& headers, std::string_view body, std::chrono::seconds timeout) {
  PostOutcome out;
  const int fd = connectTo(to, timeout, out.problem);
  if (fd < 0) return out;
  Stream stream(fd, to, out.problem);
  if (!stream.ok()) return out;
  std::string request = "POST " + to.target + " HTTP/1.1\r\nHost: " + to.origin().substr(to.tls ? 8 : 7) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  request += "\r\n";
  if (!stream.writeAll(request) || !stream.writeAll(body)) {
    out.problem = "sending failed";
    return out;
  }
  // Only the status line matters: "HTTP/1.1 201 Created". A redirect counts as
  // a failure; following it would lead past the address check.
  std::string head;
  char buf[512];
  while (head.find("\r\n") == std::string::npos && head.size() < 4096) {
    const long n = stream.read(buf, sizeof buf);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12 || head[8] != ' ' ||
      !std::all_of(head.begin() + 9, head.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })) {
    out.problem = "no answer";
    return out;
  }
  out.status = std::stoi(head.substr(9, 3));
  return out;
}

}  // namespace qv::push
