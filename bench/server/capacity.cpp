// Capacity benchmark: what one service holds. 1,000 events, each with 5
// people connected (5,000 sockets); after every person's snapshot, each person
// sends one change every 2 s (2,500 operations a second offered) for 60 s.
// Prints acked operations a second, ack and delta fan-out latency, the
// service's memory per socket and per open event and its CPU per operation,
// then steps the offered rate up until ack p99 passes 100 ms.
// Usage: capacity_bench PATH/TO/quorvel-server [events] [seconds]
#include <utility>

#include <sys/resource.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "bench_service.hpp"

using namespace bench;

namespace {

constexpr int kPeoplePerEvent = 5;
// The service caps connections per client address (512): the sockets come
// from this many loopback addresses, 127.0.0.2 on.
constexpr int kSocketAddresses = 20;
// It also caps sign-in codes per client address (30 an hour).
constexpr int kSignInsPerAddress = 25;
constexpr double kPeriodAtGoal = 2.0;  // seconds between one person's changes
constexpr double kP99Limit = 100;      // ms
constexpr int kStepSeconds = 10;

std::string socketAddress(int person) {
  return "127.0.0." + std::to_string(2 + person % kSocketAddresses);
}

std::string signInAddress(int person) {
  const int n = person / kSignInsPerAddress;
  return "127.1." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

// The service's resident memory (KiB) and CPU time (s) from /proc.
long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return double(utime + stime) / ::sysconf(_SC_CLK_TCK);
}

void raiseFileLimit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
}

// What one offered rate gave. Latencies are counted in the phase whose
// rate sent the change, whenever the answer comes.
struct Phase {
  double rate = 0, seconds = 0;  // seconds from its start to the next phase's (or the end)
  std::mutex mu;
  std::vector<double> acks, fanOut;
  long sent = 0, errors = 0;
  double cpu = 0;
  void add(std::vector<double>& to, double v) {
    std::lock_guard lock(mu);
    to.push_back(v);
  }
  void error() {
    std::lock_guard lock(mu);
    ++errors;
  }
  void count() {
    std::lock_guard lock(mu);
    ++sent;
  }
};

// Changes carry their phase, sending time and sender in their title: every
// other reader of the delta knows how long it took without asking the sender.
std::string title(int phase, Clock::time_point at, int sender) {
  return "qvb" + std::to_string(phase) + "." + std::to_string(at.time_since_epoch().count()) + "." +
         std::to_string(sender);
}

class Load;

// One person's socket: sends a patch to its own task at the current rate,
// reads acks (in the order of its sends) and deltas. Its socket runs on a
// strand of its own.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(Load& load, std::unique_ptr<Ws> ws, int index, std::string taskId)
      : load_(load), ws_(std::move(ws)), timer_(ws_->get_executor()), index_(index), taskId_(std::move(taskId)) {}
  void start(Clock::duration firstAfter) {
    read();
    timer_.expires_after(firstAfter);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->tick();
    });
  }
  void stop() {
    asio::post(ws_->get_executor(), [self = shared_from_this()] {
      self->stopped_ = true;
      self->timer_.cancel();
      beast::error_code ec;
      self->ws_->next_layer().shutdown(tcp::socket::shutdown_both, ec);
    });
  }

 private:
  void tick();
  void read();
  void onFrame(const std::string& text);
  void writeNext() {
    ws_->async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->outbox_.pop_front();
      if (ec) return self->fail();
      if (!self->outbox_.empty()) self->writeNext();
    });
  }
  void fail();

  Load& load_;
  std::unique_ptr<Ws> ws_;
  asio::steady_timer timer_;
  int index_;
  std::string taskId_;
  beast::flat_buffer buf_;
  std::deque<std::pair<Clock::time_point, int>> unacked_;  // sent at, phase
  std::deque<std::string> outbox_;
  bool stopped_ = false, failed_ = false;
};

class Load {
 public:
  explicit Load(int sockets) : sockets_(sockets) { phases_.reserve(64); }
  // Starts a phase at `rate` changes a second over all sockets.
  Phase& begin(double rate) {
    std::lock_guard lock(mu_);
    end();
    phases_.push_back(std::make_unique<Phase>());
    phases_.back()->rate = rate;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sockets_ / rate));
    current_ = static_cast<int>(phases_.size()) - 1;
    started_ = Clock::now();
    return *phases_.back();
  }
  // Ends the current phase: no more changes are sent.
  void stop() {
    std::lock_guard lock(mu_);
    end();
    stopping_ = true;
  }
  bool stopping() {
    std::lock_guard lock(mu_);
    return stopping_;
  }
  Phase& phase(int i) {
    std::lock_guard lock(mu_);
    return *phases_[i];
  }
  int current() {
    std::lock_guard lock(mu_);
    return current_;
  }
  Clock::duration period() {
    std::lock_guard lock(mu_);
    return period_;
  }

 private:
  void end() {
    if (current_ >= 0) phases_[current_]->seconds = ms(Clock::now() - started_) / 1000;
  }

  int sockets_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Phase>> phases_;
  int current_ = -1;
  Clock::time_point started_;
  Clock::duration period_{};
  bool stopping_ = false;
};

void Client::tick() {
  if (stopped_ || load_.stopping()) return;
  const int phase = load_.current();
  const auto now = Clock::now();
  json op = {{"cid", "k" + std::to_string(now.time_since_epoch().count())},
             {"op", "patch"},
             {"kind", "task"},
             {"id", taskId_},
             {"data", {{"title", title(phase, now, index_)}}}};
  unacked_.emplace_back(now, phase);
  load_.phase(phase).count();
  outbox_.push_back(json{{"t", "ops"}, {"rid", "r"}, {"ops", json::array({op})}}.dump());
  if (outbox_.size() == 1) writeNext();
  timer_.expires_at(timer_.expiry() + load_.period());
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->tick();
  });
}

void Client::read() {
  ws_->async_read(buf_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) return self->fail();
    self->onFrame(beast::buffers_to_string(self->buf_.data()));
    self->buf_.consume(self->buf_.size());
    self->read();
  });
}

void Client::onFrame(const std::string& text) {
  const auto now = Clock::now();
  if (isAck(text)) {
    if (unacked_.empty()) return;
    auto [at, phase] = unacked_.front();
    unacked_.pop_front();
    Phase& p = load_.phase(phase);
    if (text.find(R"("ok":false)") != std::string::npos) return p.error();
    p.add(p.acks, ms(now - at));
    return;
  }
  if (text.find(R"("t":"delta")") == std::string::npos) return;
  // Each change once, though its title may also show in the delta's log.
  std::vector<std::string> seen;
  const std::string mark = R"("title":"qvb)";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t from = at + mark.size(), end = text.find('"', from);
    std::string t = text.substr(from, end - from);
    if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    const size_t dot = t.find('.'), dot2 = t.find('.', dot + 1);
    if (std::stoi(t.substr(dot2 + 1)) == index_) continue;
    Phase& p = load_.phase(std::stoi(t.substr(0, dot)));
    p.add(p.fanOut, ms(now - Clock::time_point(Clock::duration(std::stoll(t.substr(dot + 1, dot2 - dot - 1))))));
  }
}

void Client::fail() {
  if (failed_ || stopped_ || load_.stopping()) return;
  failed_ = true;
  stopped_ = true;
  timer_.cancel();
  load_.phase(load_.current()).error();
}

struct Person {
  std::string token, taskId;
  int index = 0;
};

struct EventSetup {
  std::string id;
  std::vector<Person> people;
};

// One event: its first person creates it and invites the other four.
EventSetup makeEvent(unsigned short port, int e) {
  EventSetup ev;
  for (int k = 0; k < kPeoplePerEvent; ++k) {
    Person p;
    p.index = e * kPeoplePerEvent + k;
    p.token = signIn(port, "cap" + std::to_string(p.index) + "@example.org", signInAddress(p.index));
    p.taskId = "taCap" + std::to_string(k);
    ev.people.push_back(std::move(p));
  }
  const std::string& lead = ev.people[0].token;
  const std::string from = signInAddress(ev.people[0].index);
  ev.id = post(port, "/api/events",
               {{"title", "Capacity " + std::to_string(e)}, {"start", 1.9e12}, {"end", 1.9e12 + 3.6e6}}, lead, from)
              .at("id");
  const std::string invite =
      post(port, "/api/events/" + ev.id + "/invites",
           {{"role", "coordinator"}, {"label", "Bench"}, {"days", 1}, {"maxUses", 10}}, lead, from)
          .at("code");
  for (int k = 1; k < kPeoplePerEvent; ++k)
    post(port, "/api/join", {{"code", invite}}, ev.people[k].token, signInAddress(ev.people[k].index));
  return ev;
}

// Runs `work(i)` for i in [0, n) on `threads` threads.
template <typename Work>
void parallel(int n, int threads, Work work) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < n; i = next++) work(i);
    });
  for (auto& t : pool) t.join();
}

struct Figures {
  double rate, acked, p50, p99, fanP99;
  size_t fanCount;
  long unanswered, errors;
  double cpuPerOpUs;
  bool held() const { return p99 < kP99Limit && unanswered == 0 && errors == 0; }
};

// Changes not answered yet count as later than every answer.
Figures figuresOf(Phase& p) {
  std::lock_guard lock(p.mu);
  const long answered = static_cast<long>(p.acks.size()) + p.errors;
  std::vector<double> waits = p.acks;
  waits.resize(std::max<size_t>(waits.size(), p.sent - p.errors), 1e12);
  return {p.rate,
          p.acks.size() / p.seconds,
          percentile(waits, 0.5),
          percentile(waits, 0.99),
          percentile(p.fanOut, 0.99),
          p.fanOut.size(),
          std::max(0L, p.sent - answered),
          p.errors,
          p.acks.empty() ? 0 : p.cpu / p.acks.size() * 1e6};
}

void printFigures(const Figures& f) {
  auto latency = [](double v) {
    return v >= 1e12 ? std::string("unanswered") : std::to_string(v).substr(0, 8) + " ms";
  };
  std::printf(
      "offered %6.0f ops/s: acked %7.0f ops/s, ack p50 %s p99 %s, delta fan-out p99 %.2f ms (%zu deliveries), CPU "
      "%.1f us/op, unanswered %ld, errors %ld\n",
      f.rate, f.acked, latency(f.p50).c_str(), latency(f.p99).c_str(), f.fanP99, f.fanCount, f.cpuPerOpUs, f.unanswered,
      f.errors);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: capacity_bench PATH/TO/quorvel-server [events] [seconds]\n";
    return 2;
  }
  const int events = argc > 2 ? std::stoi(argv[2]) : 1000;
  const int seconds = argc > 3 ? std::stoi(argv[3]) : 60;
  const int sockets = events * kPeoplePerEvent;
  raiseFileLimit();
  Service svc;
  svc.start(argv[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long rssEmpty = rssKb(svc.pid);

  std::fprintf(stderr, "%d events, %d people…\n", events, sockets);
  auto t0 = Clock::now();
  std::vector<EventSetup> setups(events);
  parallel(events, 16, [&](int e) { setups[e] = makeEvent(svc.port, e); });
  const double setupSecs = ms(Clock::now() - t0) / 1000;
  const long rssEvents = rssKb(svc.pid);

  std::fprintf(stderr, "%d sockets and their snapshots…\n", sockets);
  asio::io_context ioc;
  std::vector<std::unique_ptr<Ws>> wss(sockets);
  std::vector<double> snapMs(sockets);
  std::vector<size_t> snapBytes(sockets);
  t0 = Clock::now();
  parallel(events, 16, [&](int e) {
    for (const Person& p : setups[e].people) {
      auto start = Clock::now();
      auto ws =
          connectWs(asio::make_strand(ioc), svc.port,
                    "/api/events/" + setups[e].id + "/ws?token=" + p.token + "&dev=bench", socketAddress(p.index));
      ws->write(asio::buffer(std::string(R"({"t":"hello","since":0})")));
      for (std::string text = readText(*ws);; text = readText(*ws))
        if (text.find(R"("t":"snap")") != std::string::npos) {
          snapMs[p.index] = ms(Clock::now() - start);
          snapBytes[p.index] = text.size();
          break;
        }
      wss[p.index] = std::move(ws);
    }
  });
  const double connectSecs = ms(Clock::now() - t0) / 1000;
  const long rssSockets = rssKb(svc.pid);
  // Each person's task, made before the load starts.
  parallel(events, 16, [&](int e) {
    for (const Person& p : setups[e].people) {
      json op = {{"cid", "seed"}, {"op", "put"}, {"kind", "task"}, {"id", p.taskId}, {"data", {{"title", "Task"}}}};
      wss[p.index]->write(asio::buffer(json{{"t", "ops"}, {"rid", "s"}, {"ops", json::array({op})}}.dump()));
      while (!isAck(readText(*wss[p.index]))) {
      }
    }
  });

  Load load(sockets);
  load.begin(sockets / kPeriodAtGoal);
  std::vector<std::shared_ptr<Client>> clients;
  const auto period = load.period();
  for (int e = 0; e < events; ++e)
    for (const Person& p : setups[e].people) {
      clients.push_back(std::make_shared<Client>(load, std::move(wss[p.index]), p.index, p.taskId));
      clients.back()->start(period * p.index / sockets);
    }
  std::vector<std::thread> io;
  for (int t = 0; t < 3; ++t) io.emplace_back([&] { ioc.run(); });

  // A phase's CPU time is the service's over its own sending time.
  auto runPhase = [&](Phase& p, int secs) {
    const double cpu0 = cpuSeconds(svc.pid);
    std::this_thread::sleep_for(std::chrono::seconds(secs));
    p.cpu = cpuSeconds(svc.pid) - cpu0;
  };
  std::fprintf(stderr, "%.0f ops/s for %d s…\n", sockets / kPeriodAtGoal, seconds);
  Phase& goal = load.phase(0);
  runPhase(goal, seconds);
  const long rssLoaded = rssKb(svc.pid);
  load.begin(goal.rate);  // what it sends from now on is not counted
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The offered rate steps up until ack p99 passes the limit (the goal's rate
  // may already). Late answers still count, for 2 s after each phase.
  double overAt = figuresOf(goal).held() ? 0 : goal.rate;
  std::vector<int> steps;
  for (double rate : {5000, 7500, 10000, 15000, 20000, 30000, 40000}) {
    if (overAt > 0) break;
    const double offered = rate * sockets / 5000;
    std::fprintf(stderr, "%.0f ops/s for %d s…\n", offered, kStepSeconds);
    Phase& p = load.begin(offered);
    runPhase(p, kStepSeconds);
    steps.push_back(load.current());
    load.begin(offered);  // what it sends from now on is not counted
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (!figuresOf(p).held()) overAt = offered;
  }
  load.stop();
  for (auto& c : clients) c->stop();
  for (auto& t : io) t.join();
  svc.stop();

  std::printf("\nquorvel-server capacity benchmark (loopback, one run)\n\n");
  std::printf("%d events x %d people = %d sockets over %d addresses; setup %.1f s, sockets and snapshots %.1f s\n",
              events, kPeoplePerEvent, sockets, kSocketAddresses, setupSecs, connectSecs);
  std::printf("snapshot at start: p50 %.2f ms, p99 %.2f ms, %zu bytes\n", percentile(snapMs, 0.5),
              percentile(snapMs, 0.99), snapBytes.empty() ? size_t(0) : snapBytes[0]);
  std::printf(
      "service memory (RSS): %.1f MB empty, %.1f MB with the events (%.1f KB per open event), %.1f MB with the "
      "sockets (%.1f KB per socket), %.1f MB after the load\n",
      rssEmpty / 1024.0, rssEvents / 1024.0, double(rssEvents - rssEmpty) / events, rssSockets / 1024.0,
      double(rssSockets - rssEvents) / sockets, rssLoaded / 1024.0);
  const Figures g = figuresOf(goal);
  printFigures(g);
  for (int i : steps) printFigures(figuresOf(load.phase(i)));
  if (overAt > 0)
    std::printf("first offered load with ack p99 over %.0f ms, an error or a change unanswered: %.0f ops/s\n",
                kP99Limit, overAt);
  else
    std::printf("ack p99 stayed under %.0f ms at every step\n", kP99Limit);
  std::printf("goal: %.0f ops/s offered held with ack p99 < %.0f ms and no error: %s\n", g.rate, kP99Limit,
              g.held() ? "met" : "missed");
  return 0;
}
