#include "net/liveness.hpp"

#include <sys/ioctl.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

namespace qv {

Liveness::Action Liveness::check(Clock::time_point now, std::size_t unsent) {
  if (moved_ || unsent < unsent_) lastSign_ = now;
  moved_ = false;
  unsent_ = unsent;
  const auto quiet = now - lastSign_;
  if (quiet >= kSocketIdleTimeout) return close;
  if (quiet < kSocketIdleTimeout / 2 || pingedAt_ >= lastSign_) return wait;
  pingedAt_ = now;
  return ping;
}

std::size_t unsentBytes(int socket) {
#if defined(SIOCOUTQ)
  int n = 0;
  if (::ioctl(socket, SIOCOUTQ, &n) == 0 && n > 0) return static_cast<std::size_t>(n);
#else
  (void)socket;
#endif
  return 0;
}

}  // namespace qv
