// Socket benchmark: a bare Beast WebSocket echo next to quorvel-server, with
// 1, 10 and 100 clients on one event sending patches. Prints acknowledgement
// latency, operations per second, delta fan-out to 100 sockets and the ratios
// service ÷ echo, next to the cost of one bare durable SQLite commit (the
// floor of a single client's ack latency). Usage: ws_bench PATH/TO/quorvel-server
#include <utility>

#include <sqlite3.h>

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "bench_service.hpp"

using namespace bench;

namespace {

// --- the bare echo ----------------------------------------------------------

class EchoServer {
 public:
  EchoServer() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { acceptLoop(); });
  }
  ~EchoServer() {
    stop_ = true;
    beast::error_code ec;
    tcp::socket wake(ioc_);  // a blocking accept() only returns for a connection
    wake.connect({asio::ip::make_address("127.0.0.1"), port()}, ec);
    thread_.join();
    acceptor_.close(ec);
    for (auto& t : sessions_) t.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  void acceptLoop() {
    while (!stop_) {
      beast::error_code ec;
      tcp::socket s(ioc_);
      acceptor_.accept(s, ec);
      if (ec || stop_) return;
      sessions_.emplace_back([sock = std::move(s)]() mutable {
        Ws ws(std::move(sock));
        beast::error_code e;
        ws.accept(e);
        beast::flat_buffer buf;
        while (!e) {
          ws.read(buf, e);
          if (e) break;
          ws.text(ws.got_text());
          ws.write(buf.data(), e);
          buf.consume(buf.size());
        }
      });
    }
  }
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  std::vector<std::thread> sessions_;
  std::atomic<bool> stop_{false};
};

// --- the disk's floor --------------------------------------------------------

// Small transactions in the service's settings (WAL, synchronous FULL) in the
// temporary folder: what every durable ack costs at least. Sampled between the
// service's rounds, so that both see the same load on a shared disk, and only
// once the log file has wrapped, as a running service's has: while it still
// grows, each sync also writes the file's new size, which on a busy disk costs
// several times a plain sync.
class CommitFloor {
 public:
  CommitFloor()
      : path_(std::filesystem::temp_directory_path() / ("qv-bench-floor-" + std::to_string(::getpid()) + ".db")) {
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(v TEXT)", nullptr, nullptr,
                 nullptr);
    // One commit writes one page; the log is checkpointed and starts over at 1000.
    sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (int i = 0; i < 1100; ++i) commit();
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  ~CommitFloor() {
    sqlite3_close(db_);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
  }
  void sample(int commits) {
    for (int i = 0; i < commits; ++i) {
      auto start = Clock::now();
      commit();
      lat_.push_back(ms(Clock::now() - start));
    }
  }
  double p50() const { return percentile(lat_, 0.5); }

 private:
  void commit() {
    sqlite3_exec(db_, "BEGIN IMMEDIATE; INSERT INTO t VALUES('patch'); COMMIT", nullptr, nullptr, nullptr);
  }
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::vector<double> lat_;
};

struct RunFigures {
  double p50 = 0, p99 = 0, opsPerSec = 0;
};

// Answer latencies of one or more rounds, and the time they took.
struct Samples {
  std::vector<double> lat;
  double secs = 0;
  void add(const Samples& more) {
    lat.insert(lat.end(), more.lat.begin(), more.lat.end());
    secs += more.secs;
  }
  RunFigures figures() const { return {percentile(lat, 0.5), percentile(lat, 0.99), lat.size() / secs}; }
};

// Each client sends `perClient` messages one after the other, waiting for its
// answer (`isAnswer`) each time.
template <typename MakeMsg, typename IsAnswer>
Samples drive(std::vector<std::unique_ptr<Ws>>& clients, int perClient, MakeMsg makeMsg, IsAnswer isAnswer) {
  std::vector<std::vector<double>> lat(clients.size());
  auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (size_t c = 0; c < clients.size(); ++c)
    threads.emplace_back([&, c] {
      Ws& ws = *clients[c];
      for (int i = 0; i < perClient; ++i) {
        std::string msg = makeMsg(c, i);
        auto start = Clock::now();
        ws.write(asio::buffer(msg));
        for (;;) {
          beast::flat_buffer buf;
          ws.read(buf);
          if (isAnswer(beast::buffers_to_string(buf.data()))) break;
        }
        lat[c].push_back(ms(Clock::now() - start));
      }
    });
  for (auto& t : threads) t.join();
  Samples out;
  out.secs = ms(Clock::now() - t0) / 1000.0;
  for (auto& l : lat) out.lat.insert(out.lat.end(), l.begin(), l.end());
  return out;
}

std::string patchMsg(size_t client, int i) {
  json op = {{"cid", "c" + std::to_string(client) + "x" + std::to_string(i) + "r" + std::to_string(::getpid())},
             {"op", "patch"},
             {"kind", "task"},
             {"id", "taBench" + std::to_string(client)},
             {"data", {{"title", "Patch " + std::to_string(i)}}}};
  return json{{"t", "ops"}, {"rid", "r"}, {"ops", json::array({op})}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ws_bench PATH/TO/quorvel-server\n";
    return 2;
  }
  EchoServer echo;
  Service svc;
  svc.start(argv[1]);
  // The service keeps at most 10 sockets per person and event: the clients
  // are spread over several coordinators, socket i belonging to person i % 11.
  std::vector<std::string> tokens = {signIn(svc.port, "bench0@example.org")};
  const std::string eventId =
      post(svc.port, "/api/events", {{"title", "Bench"}, {"start", 1.9e12}, {"end", 1.9e12 + 3.6e6}}, tokens[0])["id"];
  const std::string invite =
      post(svc.port, "/api/events/" + eventId + "/invites",
           {{"role", "coordinator"}, {"label", "Bench"}, {"days", 1}, {"maxUses", 10}}, tokens[0])["code"];
  for (int i = 1; i <= 10; ++i) {
    tokens.push_back(signIn(svc.port, "bench" + std::to_string(i) + "@example.org"));
    post(svc.port, "/api/join", {{"code", invite}}, tokens.back());
  }
  auto wsTarget = [&](size_t socket) {
    return "/api/events/" + eventId + "/ws?token=" + tokens[socket % tokens.size()] + "&dev=bench";
  };
  // Sockets closed by one round must have left before the next round opens its own.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };

  asio::io_context ioc;
  {
    auto seeder = connectWs(ioc, svc.port, wsTarget(0));
    json ops = json::array();
    for (int c = 0; c < 100; ++c)
      ops.push_back({{"cid", "seed" + std::to_string(c)},
                     {"op", "put"},
                     {"kind", "task"},
                     {"id", "taBench" + std::to_string(c)},
                     {"data", {{"title", "Task"}}}});
    std::string msg = json{{"t", "ops"}, {"rid", "s"}, {"ops", ops}}.dump();
    seeder->write(asio::buffer(msg));
    while (!isAck(readJson(*seeder).dump())) {
    }
    seeder->close(websocket::close_code::normal);
  }
  settle();

  struct Row {
    int clients;
    RunFigures echo, service;
  };
  std::vector<Row> rows;
  CommitFloor commitFloor;
  for (int n : {1, 10, 100}) {
    const int perClient = n == 1 ? 1000 : n == 10 ? 300 : 40;
    // One client's rounds alternate with the floor's commits.
    const int blocks = n == 1 ? 10 : 1;
    std::vector<std::unique_ptr<Ws>> echoClients, svcClients;
    for (int i = 0; i < n; ++i) echoClients.push_back(connectWs(ioc, echo.port(), "/"));
    for (int i = 0; i < n; ++i) {
      svcClients.push_back(connectWs(ioc, svc.port, wsTarget(i)));
      svcClients.back()->write(asio::buffer(std::string(R"({"t":"hello","since":0})")));
    }
    for (auto& c : svcClients)
      while (readJson(*c)["t"] != "snap") {
      }
    std::fprintf(stderr, "%d client(s): echo, service…\n", n);
    Samples echoSamples, svcSamples;
    for (int b = 0; b < blocks; ++b) {
      auto from = [&](int i) { return b * (perClient / blocks) + i; };
      echoSamples.add(drive(
          echoClients, perClient / blocks, [&](size_t c, int i) { return patchMsg(c, from(i)); },
          [](const std::string&) { return true; }));
      svcSamples.add(drive(
          svcClients, perClient / blocks, [&](size_t c, int i) { return patchMsg(c, from(i)); }, isAck));
      if (n == 1) commitFloor.sample(50);
    }
    rows.push_back({n, echoSamples.figures(), svcSamples.figures()});
    for (auto& c : echoClients) c->close(websocket::close_code::normal);
    for (auto& c : svcClients) c->next_layer().close();
    settle();
  }

  // Fan-out: one sender, 100 sockets on the event; time from sending a patch
  // until each socket holds its delta.
  std::vector<std::unique_ptr<Ws>> receivers;
  for (int i = 0; i < 100; ++i) {
    receivers.push_back(connectWs(ioc, svc.port, wsTarget(i)));
    receivers.back()->write(asio::buffer(std::string(R"({"t":"hello","since":0})")));
    while (readJson(*receivers.back())["t"] != "snap") {
    }
  }
  std::fprintf(stderr, "fan-out to 100 sockets…\n");
  auto sender = connectWs(ioc, svc.port, wsTarget(receivers.size()));
  const int rounds = 50;
  std::mutex mu;
  std::vector<double> fan;
  std::map<int64_t, Clock::time_point> sentAt;
  std::vector<std::vector<std::pair<int64_t, Clock::time_point>>> got(receivers.size());
  std::vector<std::thread> readers;
  for (size_t r = 0; r < receivers.size(); ++r)
    readers.emplace_back([&, r] {
      try {
        while (static_cast<int>(got[r].size()) < rounds) {
          json m = readJson(*receivers[r]);
          if (m["t"] != "delta") continue;
          got[r].emplace_back(m["seq"].get<int64_t>(), Clock::now());
        }
      } catch (const std::exception&) {
        // closed below after the grace period
      }
    });
  for (int i = 0; i < rounds; ++i) {
    std::string msg = patchMsg(999, i);
    msg.replace(msg.find("taBench999"), 10, "taBench0");
    auto t = Clock::now();
    sender->write(asio::buffer(msg));
    for (;;) {
      json m = readJson(*sender);
      if (m["t"] == "delta") {
        std::lock_guard lock(mu);
        sentAt[m["seq"].get<int64_t>()] = t;
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (auto& r : receivers) {
    beast::error_code ec;
    r->next_layer().shutdown(tcp::socket::shutdown_both, ec);
  }
  for (auto& t : readers) t.join();
  for (auto& list : got)
    for (auto& [seq, at] : list)
      if (sentAt.count(seq)) fan.push_back(ms(at - sentAt[seq]));
  svc.stop();

  std::printf("\nquorvel-server socket benchmark (loopback, one run)\n\n");
  std::printf("%-8s | %-28s | %-28s | %s\n", "clients", "bare echo p50/p99 ms, ops/s", "service p50/p99 ms, ops/s",
              "ratio p50, ops/s (service/echo)");
  for (const auto& r : rows)
    std::printf("%-8d | %7.3f / %7.3f  %9.0f | %7.3f / %7.3f  %9.0f | %6.2f  %6.3f\n", r.clients, r.echo.p50,
                r.echo.p99, r.echo.opsPerSec, r.service.p50, r.service.p99, r.service.opsPerSec,
                r.service.p50 / r.echo.p50, r.service.opsPerSec / r.echo.opsPerSec);
  std::printf("\ndelta fan-out to 100 sockets: p50 %.3f ms, p99 %.3f ms (%zu deliveries)\n", percentile(fan, 0.5),
              percentile(fan, 0.99), fan.size());
  const double floorP50 = commitFloor.p50();
  std::printf(
      "bare durable SQLite commit (WAL, synchronous=FULL), between the 1-client rounds: p50 %.3f ms = %.2fx echo p50 "
      "(floor of the 1-client ratio)\n",
      floorP50, floorP50 / rows[0].echo.p50);
  const double ackGoal = 1.5 * (rows[0].echo.p50 + floorP50);
  std::printf(
      "goals: p50 ack (1 client) <= 1.5 x (echo p50 + commit p50) = %.3f ms: %.3f ms (%s); >= 4000 acked ops/s with "
      "10 clients: %.0f (%s); fan-out p99 < 50 ms: %.3f\n",
      ackGoal, rows[0].service.p50, rows[0].service.p50 <= ackGoal ? "met" : "missed", rows[1].service.opsPerSec,
      rows[1].service.opsPerSec >= 4000 ? "met" : "missed", percentile(fan, 0.99));
  std::fflush(stdout);
  return 0;
}
