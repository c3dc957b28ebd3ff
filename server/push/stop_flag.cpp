/*
 * Signals the stop through an eventfd, which waitFor polls beside the socket. Nothing here reads
 * the counter back, so once raised the flag stays readable for every waiter.
 */
#include "push/stop_flag.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qv::push {

StopFlag::StopFlag() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopFlag::~StopFlag() {
  close(fd_);
}

void StopFlag::raise() {
  const uint64_t one = 1;
  (void)!write(fd_, &one, sizeof one);
}

bool StopFlag::raised() const {
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

WaitEnd waitFor(int fd, short events, Clock::time_point deadline, const StopFlag& stop) {
  for (;;) {
    // Rounded up so the wait does not end early: 0.3 ms left polls for 1 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return stop.raised() ? WaitEnd::Stopped : WaitEnd::TimedOut;
    pollfd p[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
    const int n = poll(p, 2, static_cast<int>(std::min<long long>(left, 60'000)));
    if (n < 0 && errno != EINTR) return WaitEnd::TimedOut;
    if (n <= 0) continue;
    // Tested before the socket, so a stop wins when both are ready.
    if (p[1].revents) return WaitEnd::Stopped;
    if (p[0].revents) return WaitEnd::Ready;
  }
}

}  // namespace qv::push
