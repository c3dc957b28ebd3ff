/*
 * Turns a subscription's URL into an Endpoint and sends it a single POST, reporting the status or
 * a reason in `problem`. postTo fixes one deadline at the start and passes it with the stop flag
 * to connectTo and Stream, so lookup, connection, handshake, sending and reading share one time
 * budget. Sockets are non-blocking: a call that cannot finish goes through waitFor and is tried
 * again. Endpoint::parse settles scheme, host, port and target beforehand, and postTo relies on
 * those fields as they stand.
 */
#include "push/push_endpoint.hpp"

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
#include "push/name_lookup.hpp"

namespace qv::push {

namespace {

// The limit of five digits keeps std::stoi within range, 99999 at most; "65535" passes, "0" and
// "65536" do not.
bool validPort(const std::string& p) {
  if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(p);
  return n > 0 && n < 65536;
}

// Spaces and line breaks are refused, so the host can go into the Host header without ending its
// line. A colon is allowed because IPv6 hosts arrive here without brackets. The lambda takes
// unsigned char since std::isalnum is undefined for negative values.
bool validHost(const std::string& h) {
  return !h.empty() && std::all_of(h.begin(), h.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

// A non-blocking socket connected before `deadline`; -1 on failure. Each
// address is judged as resolved and connected to as judged: no second lookup
// a rebinding name server could answer differently.
int connectTo(const Endpoint& to, Clock::time_point deadline, const StopFlag& stop, std::string& problem) {
  const auto found = lookUp(to.host, to.port, deadline, stop, problem);
  if (!found) return -1;
  bool anyAllowed = false;
  for (const addrinfo* a = found.get(); a; a = a->ai_next) {
    if (!mayReceivePush(kindOf(*a->ai_addr), to.loopbackAllowed)) continue;
    // Remembered so that the final message can tell a list with no permitted address from
    // permitted ones that did not connect.
    anyAllowed = true;
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    // A non-blocking connect normally reports EINPROGRESS. The socket turns writable when the
    // attempt ends, well or badly, so SO_ERROR must be read to learn which.
    if (errno == EINPROGRESS) {
      // A timeout or stop ends the whole attempt: the later addresses share the same deadline and
      // would have no time left.
      if (const WaitEnd end = waitFor(fd, POLLOUT, deadline, stop); end != WaitEnd::Ready) {
        close(fd);
        problem = whyEnded(end);
        return -1;
      }
      int err = 0;
      socklen_t len = sizeof err;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
    }
    close(fd);
  }
  problem = anyAllowed ? "no connection" : "no public address";
  return -1;
}

// The byte stream of one request: plain, or TLS with the host's certificate
// checked. Every wait ends at the request's deadline or at the stop.
class Stream {
 public:
  // Takes over `fd` and closes it on destruction. `stop` is held by reference and must outlive the
  // stream.
  Stream(int fd, Clock::time_point deadline, const StopFlag& stop) : fd_(fd), deadline_(deadline), stop_(stop) {}
  ~Stream() {
    if (ssl_) SSL_free(ssl_);
    close(fd_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool startTls(const Endpoint& to) {
    // One context serves all streams of the process; the static's initialisation is thread-safe,
    // so concurrent senders can arrive here first together.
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
    // The first name is sent to the server so it can pick its certificate; the second is what that
    // certificate must match. SSL_VERIFY_PEER alone would accept a valid chain issued for another
    // host.
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1 || SSL_set_tlsext_host_name(ssl_, to.host.c_str()) != 1 ||
        SSL_set1_host(ssl_, to.host.c_str()) != 1)
      return fail("TLS handshake failed");
    for (;;) {
      // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier call
      // could make a plain retry look like a failure.
      ERR_clear_error();
      const int rc = SSL_connect(ssl_);
      if (rc == 1) return true;
      if (!awaitRetry(rc, 0)) return fail("TLS handshake failed");
    }
  }
  bool writeAll(std::string_view data) {
    while (!data.empty()) {
      ERR_clear_error();
      // A retry passes the same unsent bytes again, as OpenSSL expects of a repeated SSL_write. On
      // a plain socket MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
      // would end the process.
      const long n = ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                          : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
      } else if (!awaitRetry(n, POLLOUT)) {
        return fail("sending failed");
      }
    }
    return true;
  }
  // Bytes read, or 0 at the end of the answer or on failure.
  size_t read(char* buf, size_t size) {
    for (;;) {
      ERR_clear_error();
      const long n = ssl_ ? SSL_read(ssl_, buf, static_cast<int>(size)) : ::recv(fd_, buf, size, 0);
      if (n > 0) return static_cast<size_t>(n);
      if (!awaitRetry(n, POLLIN)) return 0;
    }
  }
  // Why the stream gave up: its time ran out or the stop came; empty when the other side failed or ended it.
  const std::string& problem() const { return problem_; }

 private:
  // After a call that moved nothing (`n`): waits for what it lacked and says whether to try again.
  bool awaitRetry(long n, short plainEvents) {
    short events = plainEvents;
    if (ssl_) {
      // TLS may need to read in order to write, or the reverse, so OpenSSL's answer decides the
      // direction and `plainEvents` counts only without TLS.
      const int err = SSL_get_error(ssl_, static_cast<int>(n));
      if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
      events = err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      return false;
    }
    const WaitEnd end = waitFor(fd_, events, deadline_, stop_);
    if (end == WaitEnd::Ready) return true;
    problem_ = whyEnded(end);
    return false;
  }
  bool fail(const char* why) {
    // An earlier "timed out" or "stopped" from awaitRetry is kept, being more exact than the
    // general message.
    if (problem_.empty()) problem_ = why;
    return false;
  }

  int fd_;
  Clock::time_point deadline_;
  const StopFlag& stop_;
  SSL* ssl_ = nullptr;
  std::string problem_;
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
  // Without any of these characters `slash` is npos, and the whole rest is the authority.
  // "h:8443?x=1" splits into "h:8443" and "?x=1", whose target then becomes "/?x=1".
  const size_t slash = url.find_first_of("/?#");
  std::string authority(url.substr(0, slash));
  e.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (!e.target.empty() && e.target[0] != '/') e.target.insert(0, "/");
  if (e.target.find('#') != std::string::npos || authority.find('@') != std::string::npos) return std::nullopt;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    // The brackets go: "[x]:8080" gives host "x" and port "8080". Anything but a colon after the
    // closing bracket is refused.
    e.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return std::nullopt;
    e.port = rest.empty() ? "" : rest.substr(1);
  } else {
    const size_t colon = authority.find(':');
    e.host = authority.substr(0, colon);
    e.port = colon == std::string::npos ? "" : authority.substr(colon + 1);
    // A second colon without brackets would leave host and port ambiguous.
    if (e.port.find(':') != std::string::npos) return std::nullopt;
  }
  if (e.port.empty()) e.port = e.tls ? "443" : "80";
  if (!validHost(e.host) || !validPort(e.port)) return std::nullopt;
  if (!e.tls && knownKindOf(e.host) != AddressKind::Loopback) return std::nullopt;
  return e;
}

// The scheme's default port is left out and IPv6 brackets are put back. postTo cuts the scheme off
// this string for its Host header, so both forms stay in step.
std::string Endpoint::origin() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  std::string out = (tls ? "https://" : "http://") + (ipv6 ? "[" + host + "]" : host);
  if (port != (tls ? "443" : "80")) out += ":" + port;
  return out;
}

PostOutcome postTo(const Endpoint& to, const Headers& headers, std::string_view body, std::chrono::milliseconds timeout,
                   const StopFlag& stop) {
  const auto deadline = Clock::now() + timeout;
  PostOutcome out;
  const int fd = connectTo(to, deadline, stop, out.problem);
  if (fd < 0) return out;
  // From here the stream owns the socket, so each return below closes it.
  Stream stream(fd, deadline, stop);
  std::string request = "POST " + to.target + " HTTP/1.1\r\nHost: " + to.origin().substr(to.tls ? 8 : 7) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  request += "\r\n";
  if ((to.tls && !stream.startTls(to)) || !stream.writeAll(request) || !stream.writeAll(body)) {
    out.problem = stream.problem();
    return out;
  }
  // Only the status line matters: "HTTP/1.1 201 Created". A redirect counts as
  // a failure; following it would lead past the address check.
  std::string head;
  char buf[512];
  while (head.find("\r\n") == std::string::npos && head.size() < 4096) {
    const size_t n = stream.read(buf, sizeof buf);
    if (n == 0) break;
    head.append(buf, n);
  }
  // A read of 0 means either the end or a failure; only a timeout or stop leaves a reason here.
  // Other endings are judged by the bytes received.
  if (!stream.problem().empty()) {
    out.problem = stream.problem();
    return out;
  }
  // In "HTTP/1.1 201" the space is at index 8 and the status at 9 to 11, hence at least 12
  // characters. The length is tested before the indexing, and three digits cannot make std::stoi
  // throw.
  if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12 || head[8] != ' ' ||
      !std::all_of(head.begin() + 9, head.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })) {
    out.problem = "no answer";
    return out;
  }
  out.status = std::stoi(head.substr(9, 3));
  return out;
}

}  // namespace qv::push
