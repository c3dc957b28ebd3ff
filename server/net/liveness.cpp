#include "net/liveness.hpp"

#include <sys/ioctl.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

namespace qv {

Liveness::Action Liveness::check(Clock::time_point now, std::size_t unsent) {
  const auto taken = static_cast<std::int64_t>(handed_) - static_cast<std::int64_t>(unsent);
  // The kernel hands bytes over in order: taken growing past where it stood
  // means the peer took bytes that were already waiting then.
  const bool tookWaiting = unsent_ > 0 && taken > taken_;
  const bool spokeWithNothingWaiting = heard_ && unsent == 0;
  if (tookWaiting || spokeWithNothingWaiting) lastSign_ = now;
  heard_ = false;
  taken_ = taken;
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
