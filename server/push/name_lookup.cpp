#include "push/name_lookup.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace qv::push {

namespace {

// Lookups still running, abandoned ones included: each is a thread, so a
// name server that never answers must not make them pile up.
constexpr int kMaxRunning = 16;
std::atomic<int> running{0};

// Shared by the one who waits and the thread that looks up; whichever ends last frees it.
struct Lookup {
  std::string host, port;
  int done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  addrinfo* found = nullptr;
  std::atomic<bool> finished{false};

  ~Lookup() {
    if (found) freeaddrinfo(found);
    if (done >= 0) close(done);
  }
  void run() {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
    finished.store(true, std::memory_order_release);
    const uint64_t one = 1;
    (void)!write(done, &one, sizeof one);
  }
};

}  // namespace

std::shared_ptr<const addrinfo> lookUp(const std::string& host, const std::string& port, Clock::time_point deadline,
                                       const StopFlag& stop, std::string& problem) {
  auto lookup = std::make_shared<Lookup>();
  lookup->host = host;
  lookup->port = port;
  if (lookup->done < 0) {
    problem = "no lookup";
    return nullptr;
  }
  if (running.fetch_add(1) >= kMaxRunning) {
    --running;
    problem = "too many lookups";
    return nullptr;
  }
  try {
    std::thread([lookup] {
      lookup->run();
      --running;
    }).detach();
  } catch (const std::system_error&) {
    --running;
    problem = "no lookup";
    return nullptr;
  }
  if (const WaitEnd end = waitFor(lookup->done, POLLIN, deadline, stop); end != WaitEnd::Ready) {
    problem = whyEnded(end);
    return nullptr;
  }
  if (!lookup->finished.load(std::memory_order_acquire) || !lookup->found) {
    problem = "unknown host";
    return nullptr;
  }
  return std::shared_ptr<const addrinfo>(lookup, lookup->found);
}

}  // namespace qv::push
