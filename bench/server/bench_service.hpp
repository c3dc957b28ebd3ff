/*
 * Starts the service on a free port with an empty data folder and gives blocking helpers to talk
 * to it. Service::start() comes first, because it learns the port that the other calls need.
 * signIn() then turns an email into a token through two post() calls, and the benchmarks put that
 * token in the target they hand to connectWs(). HTTP calls and sockets both connect through
 * connectFrom(), so either can choose its client address. Service::stop() comes last, as it ends
 * the process and deletes its data.
 */
#pragma once
#include <utility>

// What the socket benchmarks share: the service as a child process, its HTTP
// calls and sockets, and percentiles.
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Ws = websocket::stream<tcp::socket>;

inline double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy because it sorts. The rank is rounded to the nearest index: for 100 values and p =
// 0.99, 0.99 * 99 + 0.5 = 98.51 gives v[98]. No values give 0.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

struct Service {
  pid_t pid = -1;
  unsigned short port = 0;
  std::filesystem::path data;

  void start(const std::string& bin) {
    // The process id in the name keeps benchmarks running side by side out of each other's data.
    data = std::filesystem::temp_directory_path() / ("qv-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      std::freopen(std::getenv("QV_BENCH_LOG") ? std::getenv("QV_BENCH_LOG") : "/dev/null", "w", stderr);
      std::string d = data.string();
      ::execl(bin.c_str(), bin.c_str(), "--port", "0", "--data", d.c_str(), "--dev-codes", (char*)nullptr);
      // Reached only if execl failed. The pipe then closes without a line, so the parent finds no
      // colon and throws.
      std::_Exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') out += c;
    ::close(fds[0]);
    // The port is what follows the last colon of the first line the service prints.
    auto colon = out.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("service did not start: " + out);
    port = static_cast<unsigned short>(std::stoi(out.substr(colon + 1)));
  }
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    // Only after waitpid, when the process can no longer write there.
    std::filesystem::remove_all(data);
  }
};

// A connection to the service from `from` (a loopback address), or from
// wherever the system picks; `on` is an io_context or an executor.
template <typename On>
tcp::socket connectFrom(On&& on, unsigned short port, const std::string& from) {
  tcp::socket s(on);
  // The socket must be open before it can be bound; port 0 lets the system pick the source port.
  if (!from.empty()) {
    s.open(tcp::v4());
    s.bind({asio::ip::make_address(from), 0});
  }
  s.connect({asio::ip::make_address("127.0.0.1"), port});
  return s;
}

// Opens a new connection for each call and does not look at the HTTP status; a body that is not
// JSON throws.
inline json post(unsigned short port, const std::string& target, const json& body, const std::string& token = "",
                 const std::string& from = "") {
  asio::io_context ioc;
  tcp::socket s = connectFrom(ioc, port, from);
  http::request<http::string_body> req(http::verb::post, target, 11);
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
  req.body() = body.dump();
  req.prepare_payload();
  http::write(s, req);
  beast::flat_buffer buf;
  http::response<http::string_body> res;
  http::read(s, buf, res);
  return json::parse(res.body());
}

// Signs a new person in with the code the service answers in its dev mode.
inline std::string signIn(unsigned short port, const std::string& email, const std::string& from = "") {
  json code = post(port, "/api/auth/code", {{"email", email}}, "", from);
  return post(port, "/api/auth/verify", {{"email", email}, {"code", code["devCode"]}, {"name", "Bench"}}, "", from)
      .at("token")
      .get<std::string>();
}

template <typename On>
std::unique_ptr<Ws> connectWs(On&& on, unsigned short port, const std::string& target, const std::string& from = "") {
  auto ws = std::make_unique<Ws>(connectFrom(on, port, from));
  ws->next_layer().set_option(tcp::no_delay(true));
  ws->handshake("127.0.0.1", target);
  ws->text(true);
  return ws;
}

inline std::string readText(Ws& ws) {
  beast::flat_buffer buf;
  ws.read(buf);
  return beast::buffers_to_string(buf.data());
}

inline json readJson(Ws& ws) {
  return json::parse(readText(ws));
}

// Searches the raw text to spare parsing each frame, so it matches only JSON written without
// spaces.
inline bool isAck(const std::string& s) {
  return s.find(R"("t":"ack")") != std::string::npos;
}

}  // namespace bench
